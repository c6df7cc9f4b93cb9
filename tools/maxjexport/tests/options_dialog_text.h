// For the tests of the exporter: the options dialog as a transcript shows it when it opens.
#pragma once

namespace ExportTesting {

constexpr char kOptionsDialogShown[] =
    "dialog \"J Exporter\"\n"
    "  1034 check box [ ] \"Export without textures\"\n"
    "  static text \"Apply scaling factor of:\"\n"
    "  1033 edit field \"1.0\"\n"
    "  2 push button \"&Cancel\"\n"
    "  1 default push button \"&OK\"\n";

}  // namespace ExportTesting
