// The dispatch table of _DTunestak: every member with its DISPID, kind and types, and the
// code a late-bound call runs. The event interface _DTunestakEvents has no members.

#include "CTunestakCtrl.h"

#include "orbelo/component/DispatchRows.h"

namespace orbelo::tunestak {

namespace {

namespace id = component::dispid::tunestak;
using component::DispatchMember;
using component::methodRow;
using component::propertyRow;
using C = CTunestakCtrl;

} // namespace

const component::DispatchTable& CTunestakCtrl::dispatchTable() const {
    static const component::DispatchTable table(
        QStringLiteral("_DTunestak"), QStringLiteral("_DTunestakEvents"),
        std::vector<DispatchMember>{
            // Current-entry properties.
            propertyRow(id::FileBase, "FileBase", &C::FileBase, &C::SetFileBase),
            propertyRow(id::FilePath, "FilePath", &C::FilePath, &C::SetFilePath),
            propertyRow(id::FileFlag, "FileFlag", &C::FileFlag, &C::SetFileFlag),
            propertyRow(id::FileGroup, "FileGroup", &C::FileGroup, &C::SetFileGroup),
            propertyRow(id::FilePriority, "FilePriority", &C::FilePriority, &C::SetFilePriority),
            propertyRow(id::FileIndex, "FileIndex", &C::FileIndex, &C::SetFileIndex),
            propertyRow(id::FileTitle, "FileTitle", &C::FileTitle, &C::SetFileTitle),
            propertyRow(id::FileMode, "FileMode", &C::FileMode, &C::SetFileMode),
            // Play table.
            methodRow(id::AddFile, "AddFile", &C::AddFile, {"file", "flag", "pri", "grp"}),
            methodRow(id::Insert, "Insert", &C::Insert, {"index"}),
            methodRow(id::Delete, "Delete", &C::Delete, {"idx"}),
            methodRow(id::Cut, "Cut", &C::Cut, {"idx"}),
            methodRow(id::CutFlush, "CutFlush", &C::CutFlush, {"idx"}),
            methodRow(id::GetPath, "GetPath", &C::GetPath, {"idx"}),
            methodRow(id::GetFile, "GetFile", &C::GetFile, {"idx"}),
            methodRow(id::GetInfo, "GetInfo", &C::GetInfo, {"idx"}),
            methodRow(id::SetInfo, "SetInfo", &C::SetInfo, {"idx", "flag", "pri", "grp"}),
            methodRow(id::GetSize, "GetSize", &C::GetSize),
            methodRow(id::SetTitle, "SetTitle", &C::SetTitle, {"idx", "title"}),
            // Play order.
            methodRow(id::ResetPlayMode, "ResetPlayMode", &C::ResetPlayMode),
            methodRow(id::SetPlayMode, "SetPlayMode", &C::SetPlayMode, {"mode", "pri", "grp"}),
            methodRow(id::GetPlayIndex, "GetPlayIndex", &C::GetPlayIndex, {"next"}),
            methodRow(id::GetPlayFname, "GetPlayFname", &C::GetPlayFname, {"next"}),
            // Data file.
            methodRow(id::Read, "Read", &C::Read, {"fname"}),
            methodRow(id::Write, "Write", &C::Write, {"fname"}),
            methodRow(id::DeleteAll, "DeleteAll", &C::DeleteAll),
            methodRow(id::Path2Base, "Path2Base", &C::Path2Base, {"fullPath"}),
            // No stock properties; the about box only.
            CTunestakCtrl::aboutBoxMember(),
        });
    return table;
}

} // namespace orbelo::tunestak
