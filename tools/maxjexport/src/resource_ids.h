// The identifiers of the exporter's resources: its string table and its options dialog.
#pragma once

#define IDS_LIBDESCRIPTION 1
#define IDS_CATEGORY 2
#define IDS_CLASS_NAME 3
#define IDS_PARAMS 4

#define IDD_PANEL 105
#define IDC_SCALE 1033
#define IDC_NOTEXTURES 1034
