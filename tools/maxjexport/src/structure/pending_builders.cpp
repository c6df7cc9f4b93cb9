// The builder of connectors and meshes, and the property entries that every builder ends
// with, as they stand until they are built: a connector makes its plain group, and no entry is applied.
#include "jexport.h"

J::Object JExport::exportConnector(INode* node, const J::Group& parent) { return exportGroup(node, parent); }

J::Object JExport::exportMeshNode(INode* node, const J::Group& parent) { return meshMgr->exportMeshNode(node, parent); }

void JExport::applyPropertyEntries(INode*, const J::Group&, const J::Instance&) {}
