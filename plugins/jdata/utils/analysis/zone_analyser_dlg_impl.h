// The zone analyser's window: a zone chooser ("<all>" for every zone the tools show), Analyse, the browser of
// the HTML report and Help, Save... and Close. Analyse writes a section per zone; an object link of the report
// opens the object's properties dialog, an anchor link scrolls to its zone; Save... writes the last report
// without its object links. The window deletes itself when it closes and says so through dialogClosed().
#pragma once

#include <QtWidgets/QDialog>

#include <map>
#include <memory>
#include <vector>

#include "analysis/zone_analysis.h"

class QTextBrowser;

namespace Ui {
class ZoneAnalyserDlg;
}

namespace JEditor {

class JData;
class ZAProgressDlgImpl;

class ZoneAnalyserDlgImpl : public QDialog {
  Q_OBJECT

 public:
  ZoneAnalyserDlgImpl(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
  ~ZoneAnalyserDlgImpl() override;

  // The document of the last Analyse, as generated; empty before the first.
  const QString& lastReport() const { return lastReport_; }
  // Appends the zone's section to the report under construction.
  void reportZone(const J::Zone& zone, ZAProgressDlgImpl* progress);

  // The analysis and its report writers, for as long as the scene-data tool exists.
  const QString& report() const { return analysis_->report(); }
  void analyseZone(const J::Zone& zone, ZoneStats& stats, ZAProgressDlgImpl* progress) {
    analysis_->analyseZone(zone, stats, progress);
  }
  bool markSeen(ZoneStats& stats, const J::Object& object) { return analysis_->markSeen(stats, object); }
  bool countObject(ZoneStats& stats, const J::Object& object) { return analysis_->countObject(stats, object); }
  bool findIdenticalMesh(const J::Mesh& mesh, ZoneStats& stats) { return analysis_->findIdenticalMesh(mesh, stats); }
  static unsigned int polyCount(const J::Object& object) { return ZoneAnalysis::polyCount(object); }
  static unsigned int particleCount(const J::FxSource& source) { return ZoneAnalysis::particleCount(source); }
  static QString objectLink(const J::Object& object) { return ZoneReport::objectLink(object); }
  static QString stripObjectLinks(const QString& text) { return ZoneReport::stripObjectLinks(text); }

 signals:
  void dialogClosed();

 public slots:
  void setWidgetStates();
  void onAnalyseClicked();
  // An href as the report writes it: "jobject://" and a concept's label, or "#" and an anchor.
  void onLinkClicked(const QString& link);
  void onSaveClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setUpZoneCombo();
  // The zones to analyse, by name then handle: the one chosen, or every zone the tools show.
  std::vector<J::Zone> chosenZones() const;
  void writeContents(const std::vector<J::Zone>& zones);
  void writeSummary(const ZoneStats& stats);
  void writeObjectCount(const ZoneStats& stats);
  void writeHeaviestMeshes(const ZoneStats& stats);
  void writeHeaviestFxSources(const ZoneStats& stats);
  void onAnchorActivated();
  // dialogClosed(), once.
  void finish();
  QString askSaveName();
  bool mayOverwrite(const QString& fileName);

  Ui::ZoneAnalyserDlg* form_;
  JData* tool_;
  std::unique_ptr<ZoneAnalysis> analysis_;
  // The anchors of the zones of the report being written, by zone.
  std::map<J::Object, QString> anchors_;
  QString lastReport_;
  // The href under the mouse when the button was released on the browser.
  QString pressedHref_;
  bool closed_ = false;
};

}  // namespace JEditor
