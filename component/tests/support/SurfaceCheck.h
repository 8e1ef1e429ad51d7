#pragma once
// Checks a control's surface table against the dispatch table the control reports: every
// row dispatched under its DISPID with its name, kind, arity and read-only state, and nothing
// dispatched that the table lacks.

#include "orbelo/component/Dispatch.h"
#include "orbelo/component/Surface.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace orbelo::testing {

inline component::MemberKind dispatchedKind(component::SurfaceKind k) {
    using component::MemberKind;
    using component::SurfaceKind;
    switch (k) {
    case SurfaceKind::Property:
    case SurfaceKind::StockProperty:
        return MemberKind::Property;
    case SurfaceKind::Event:
    case SurfaceKind::StockEvent:
        return MemberKind::Event;
    default:
        return MemberKind::Method;
    }
}

template <std::size_t N>
void expectSurfaceIsDispatched(const component::DispatchTable& table,
                               const component::SurfaceMember (&rows)[N]) {
    std::size_t dispatched = 0;
    for (const component::SurfaceMember& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.kind == component::SurfaceKind::Direct) {
            EXPECT_EQ(table.findByName(QString::fromLatin1(row.name)), nullptr)
                << "a member of the direct path only is not dispatched";
            continue;
        }
        ++dispatched;
        const component::DispatchMember* m =
            table.find(row.dispid, component::isSurfaceEvent(row.kind));
        ASSERT_NE(m, nullptr) << "DISPID " << row.dispid;
        EXPECT_EQ(m->name.toStdString(), row.name);
        EXPECT_EQ(m->kind, dispatchedKind(row.kind));
        EXPECT_EQ(m->params.size(), row.arity);
        EXPECT_EQ(m->readOnly, row.readOnly);
    }
    // DISPIDs are unique in the table (the compiler checks), so equal counts mean that
    // nothing is dispatched that the table lacks.
    EXPECT_EQ(table.members().size(), dispatched);
}

} // namespace orbelo::testing
