/*
 * Creates the exporter for the host and loads its names from resources.
 */
#include "class_desc.h"

#include "jexport.h"
#include "plugin_entry.h"
#include "resource_ids.h"

// The cast comes before the conversion to void pointer, so the host receives the address of the
// SceneExport base.
void* JExportClassDesc::Create(BOOL) { return static_cast<SceneExport*>(new JExport); }

const char* JExportClassDesc::ClassName() { return loadResourceString(IDS_CLASS_NAME); }

const char* JExportClassDesc::Category() { return loadResourceString(IDS_CATEGORY); }

void JExportClassDesc::ResetClassParams(BOOL) {}
