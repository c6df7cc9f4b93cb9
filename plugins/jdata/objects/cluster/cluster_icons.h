// The two icons of the cluster rows: the cluster's, shared by its builder and its rows, and a transform's.
#pragma once

class QPixmap;

namespace JEditor {

const QPixmap* clusterIcon();
const QPixmap* clusterTransformIcon();

}  // namespace JEditor
