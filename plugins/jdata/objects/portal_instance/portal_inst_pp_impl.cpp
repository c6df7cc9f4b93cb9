/*
 * Shows what a portal instance is linked to and lets the user change its load-through flag.
 * loadObject() is the one path from the scene to the widgets, run by the constructor and by
 * onObjectChanged(). onLoadThrough() is the one path back; it writes through the JData tool, not
 * to the portal, and then emits objectChanged(). The slots that write or open a dialog end their
 * BusyMark block before they do anything that may run foreign code.
 */
#include "portal_instance/portal_inst_pp_impl.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QIcon>

#include "common/class_icon.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"

namespace JEditor {

namespace {

// The neighbour's properties: a sheet with lines of text and a pointing hand.
const char* const kNeighbourPropsXpm[] = {
    "16 16 6 1",
    "  c None",
    ". c #404040",
    "a c #FFFFFF",
    "b c #8080A0",
    "c c #E8C890",
    "d c #A07840",
    " ..........     ",
    " .aaaaaaaa.     ",
    " .abbbbbba.     ",
    " .aaaaaaaa.     ",
    " .abbbbaaa.     ",
    " .aaaaaaaa.     ",
    " .abbbbbba.     ",
    " .aaaaaaaa..... ",
    " .abbbb.cccccc. ",
    " .aaaa.ccddddc. ",
    " .abb.cccccccc. ",
    " .aaa.ccddddc.  ",
    " ....cccccccc.  ",
    "     .ccdddc.   ",
    "      ......    ",
    "                ",
};

ClassIcon theNeighbourPropsIcon(kNeighbourPropsXpm);

QString textOf(const J::Text& text) { return QString::fromUtf8(static_cast<const char*>(text)); }

// The flag the portal instance is to be stored with.
bool recordedLoadThrough(const J::PortalInstance& portal) {
  JData* tool = getJData();
  // Without the tool there is no recorded value, so the portal's own flag stands in.
  return tool ? tool->loadThrough(portal) : portal.loadThrough();
}

}  // namespace

PortalInstPPImpl::PortalInstPPImpl(const J::PortalInstance& portal, bool readOnly, QWidget* parent,
                                   const char* name, Qt::WindowFlags flags)
    : PortalInstPP(parent, name, flags), portal_(portal) {
  if (const QPixmap* icon = theNeighbourPropsIcon.pixmap()) btnNIProps_->setIcon(QIcon(*icon));
  connect(btnNIProps_, &QPushButton::clicked, this, &PortalInstPPImpl::onNIPropsClicked);
  btnNIProps_->setEnabled(false);
  chkLoadThrough_->setEnabled(!readOnly);
  connect(chkLoadThrough_, &QCheckBox::toggled, this, &PortalInstPPImpl::onLoadThrough);
  loadObject();
}

PortalInstPPImpl::~PortalInstPPImpl() = default;

void PortalInstPPImpl::onObjectChanged() { loadObject(); }

void PortalInstPPImpl::loadObject() {
  BusyMark busy;
  // This is the name the portal holds for its neighbour; the name shown in edtNI_ below is read
  // from the neighbour itself, so the two can differ.
  edtNN_->setText(textOf(portal_.neighbourName()));
  {
    // setChecked() emits toggled when the state changes; unblocked, showing the flag would run
    // onLoadThrough() as if the user had clicked.
    const QSignalBlocker quiet(chkLoadThrough_);
    chkLoadThrough_->setChecked(recordedLoadThrough(portal_));
  }
  const J::PortalInstance neighbour = portal_.neighbour();
  if (neighbour.valid()) {
    const QString name = textOf(neighbour.name());
    // Keeps a neighbour without a name apart from no neighbour at all, which shows as "<null>".
    edtNI_->setText(name.isEmpty() ? QStringLiteral("<unnamed>") : name);
  } else {
    edtNI_->setText(QStringLiteral("<null>"));
  }
  btnNIProps_->setEnabled(neighbour.valid());
}

void PortalInstPPImpl::onLoadThrough(bool on) {
  JData* tool = getJData();
  if (!tool) return;
  {
    BusyMark busy;
    // Leaves the whole slot, so an unchanged flag is neither written nor announced.
    if (on == tool->loadThrough(portal_)) return;
    tool->setLoadThrough(portal_, on);
  }
  emit objectChanged(portal_);
}

void PortalInstPPImpl::onNIPropsClicked() {
  J::PortalInstance neighbour;
  bool stored = false;
  {
    BusyMark busy;
    // Fetched again at the click, since the neighbour may have changed after loadObject() enabled
    // the button.
    neighbour = portal_.neighbour();
    if (!neighbour.valid()) return;
    stored = neighbour.isPersistent();
  }
  JData* tool = getJData();
  if (!tool) return;
  // A persistent neighbour is opened by the object alone; any other is passed together with its
  // type.
  if (stored) {
    tool->showProperties(neighbour, nullptr, false);
  } else {
    tool->showProperties(neighbour.type(), neighbour, nullptr, false);
  }
}

}  // namespace JEditor
