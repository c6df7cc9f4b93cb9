/*
 * Joins two snapshots into one undo step: undo() applies the first, redo() the second. Their
 * signals are passed on as this object's own, so a listener need only connect here. Both snapshots
 * must be non-null, since the constructor dereferences them.
 */
#include "camera/camera_change_history_impl.h"

namespace JEditor {

CameraChangeHistoryImpl::CameraChangeHistoryImpl(const Utils::Ref<CameraChangeData>& undoData,
                                                 const Utils::Ref<CameraChangeData>& redoData)
    : undo_(undoData), redo_(redoData) {
  forward(*undo_);
  forward(*redo_);
}

CameraChangeHistoryImpl::~CameraChangeHistoryImpl() = default;

void CameraChangeHistoryImpl::forward(CameraChangeData& data) {
  // Signal to signal, so the arguments arrive unaltered, including the history flag.
  connect(&data, &CameraChangeData::setCamera, this, &CameraChangeHistoryImpl::setCamera);
  connect(&data, &CameraChangeData::setZone, this, &CameraChangeHistoryImpl::setZone);
}

QString CameraChangeHistoryImpl::undoText() { return QStringLiteral("Camera Change"); }

QString CameraChangeHistoryImpl::redoText() { return QStringLiteral("Camera Change"); }

void CameraChangeHistoryImpl::undo() { undo_->apply(); }

void CameraChangeHistoryImpl::redo() { redo_->apply(); }

}  // namespace JEditor
