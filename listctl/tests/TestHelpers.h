#pragma once
// Shared pieces of the list tests: a QApplication for the whole test program and a shown
// list on the offscreen platform.

#include "orbelo/listctl/RowluxList.h"

#include <QApplication>
#include <QFont>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

namespace orbelo::listctl::testing {

inline QApplication& app() {
    static int argc = 1;
    static char name[] = "listctl_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = qApp ? nullptr : new QApplication(argc, argv);
    (void)instance;
    return *static_cast<QApplication*>(qApp);
}

// A shown list with a fixed pixel font, multiple styles and sort order as given.
inline std::unique_ptr<RowluxList> shownList(short multiSelect = 0, bool sorted = false,
                                             int width = 200, int height = 200) {
    app();
    auto list = std::make_unique<RowluxList>();
    QFont f = list->font();
    f.setPixelSize(14);
    list->setFont(f);
    list->SetMultiSelect(multiSelect);
    list->SetSorted(sorted);
    list->SetIntegralHeight(false);
    list->resize(width, height);
    list->show();
    QCoreApplication::processEvents();
    list->setModified(false);
    return list;
}

// The texts of the list's items, in order.
inline QStringList texts(const RowluxList& l) {
    QStringList out;
    for (int i = 0; i < l.ListCount(); ++i)
        out << l.List(short(i));
    return out;
}

// A table row's description as a test's name: letters and digits kept, anything else '_'.
inline std::string testName(std::string name) {
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

// The selection styles (MultiSelect 0, 1, 2) by name, for the names of table rows.
inline std::string styleName(short style) {
    static const char* const names[]{"Single", "Multiple", "Extended"};
    return style >= 0 && style <= 2 ? names[style] : "Style" + std::to_string(style);
}

inline void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace orbelo::listctl::testing
