// The exporter's resources as the host reads them: the string table (English, United Kingdom) and the
// options dialog.
#include "maxsdk/resources.h"
#include "resource_ids.h"

namespace {

// The ids come from resource_ids.h; code that asks for a string must use the same ones.
const ResourceString strings[] = {
    {IDS_LIBDESCRIPTION, "J MAX file exporter"},
    {IDS_CATEGORY, "Vesk Export"},
    {IDS_CLASS_NAME, "JExport"},
    {IDS_PARAMS, "Parameters"},
};

// Numbers are left, top, width and height. The OK button ends at 129 + 50 = 179, which leaves a
// margin of 7 in the dialog's width of 186.
const ControlTemplate optionsControls[] = {
    {IDC_NOTEXTURES, ControlKind::CheckBox, "Export without textures", 7, 7, 90, 10, "BS_AUTOCHECKBOX | WS_TABSTOP"},
    {-1, ControlKind::StaticText, "Apply scaling factor of:", 7, 25, 76, 8, "WS_GROUP"},
    {IDC_SCALE, ControlKind::EditField, "", 85, 23, 40, 14, "WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP"},
    {IDCANCEL, ControlKind::PushButton, "&Cancel", 7, 45, 50, 14, "WS_TABSTOP"},
    {IDOK, ControlKind::DefaultPushButton, "&OK", 129, 45, 50, 14, "WS_TABSTOP"},
};

const DialogTemplate dialogs[] = {
    {IDD_PANEL, "J Exporter", "MS Sans Serif", 8, 186, 66, "DS_MODALFRAME | DS_CENTER | WS_CAPTION | WS_SYSMENU",
     optionsControls, sizeof optionsControls / sizeof optionsControls[0]},
};

}  // namespace

// The extern gives this const external linkage, and "C" an unmangled name, so it can be looked up
// by name. It points into the arrays above, with counts taken from their sizes.
extern "C" __attribute__((visibility("default"))) const ModuleResources MaxModuleResources = {
    "en-GB", strings, sizeof strings / sizeof strings[0], dialogs, sizeof dialogs / sizeof dialogs[0]};
