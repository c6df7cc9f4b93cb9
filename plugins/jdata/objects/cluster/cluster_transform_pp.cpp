/*
 * Builds the form and gives the frame buttons their fixed ids.
 */
#include "cluster/cluster_transform_pp.h"

#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLayout>

namespace JEditor {

ClusterTransformPP::ClusterTransformPP(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
  // This creates the widgets, so it has to precede every use of them.
  setupUi(this);
  bgRelative_->setId(rbWorld_, 0);
  bgRelative_->setId(rbLocal_, 1);
  bgRelative_->setId(rbCluster_, 2);
  // Each box holds one row, kept at its top.
  for (QGroupBox* box : findChildren<QGroupBox*>()) {
    QLayoutItem* row = box->layout()->itemAt(0);
    if (row && row->layout()) box->layout()->setAlignment(row->layout(), Qt::AlignTop);
  }
  setObjectName(QString::fromUtf8(name && *name ? name : "ClusterTransformPP"));
  // The size is the larger in each direction: a minimum hint of 500 by 300 gives 500 by 453.
  resize(minimumSizeHint().expandedTo(QSize(392, 453)));
}

void ClusterTransformPP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
