/*
 * Carries the screen's settings between the project file and the live tools. read parses the whole
 * block into a Settings value before it touches the screen, so a bad value never leaves the screen
 * half set. write collects the override and the aspect lock from the screen tool, but the colour
 * from the scene-data tool, which holds it.
 */
#include "screen/screen_data_handler.h"

#include <cmath>

#include "jejwidgets/jdata.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/plugin_tool.h"
#include "log_category.h"
#include "screen/screen_impl.h"

namespace JEditor {

namespace {

constexpr const char kUseBgColour[] = "UseBgColour";
constexpr const char kBgColour[] = "BgColour";
constexpr const char kAspectType[] = "AspectType";
constexpr const char kCustomAspectRatio[] = "CustomAspectRatio";

// The texts a stored flag is written as or read from.
bool parseBool(const QString& text, bool& value) {
  const QString lower = text.trimmed().toLower();
  if (lower == QLatin1String("yes") || lower == QLatin1String("true") || lower == QLatin1String("1") ||
      lower == QLatin1String("-1")) {
    value = true;
    return true;
  }
  // Set to false for unknown text too, so callers must go by the returned flag and not by the
  // value.
  value = false;
  return lower == QLatin1String("no") || lower == QLatin1String("false") || lower == QLatin1String("0");
}

bool parseUInt(const QString& text, unsigned int& value) {
  bool number = false;
  value = text.trimmed().toUInt(&number);
  return number;
}

bool parseRatio(const QString& text, float& value) {
  bool number = false;
  value = text.trimmed().toFloat(&number);
  // toFloat accepts "inf" and "nan", hence the finite test. Zero passes because it stands for no
  // ratio; parse refuses it only together with a custom lock.
  return number && std::isfinite(value) && value >= 0.0f;
}

}  // namespace

ScreenDataHandler::ScreenDataHandler() {
  registerWithEditor(this);
}

QString ScreenDataHandler::name() { return QString::fromUtf8(Screen::kToolKey); }

// Looked up on each use and null when the tool is not there. The caller gets a plain pointer and
// owns nothing.
ScreenImpl* ScreenDataHandler::tool() {
  PluginManager* manager = editorPlugins();
  const Utils::Ref<Tool> found = manager ? manager->tool(QString::fromUtf8(Screen::kToolKey)) : Utils::Ref<Tool>();
  return dynamic_cast<ScreenImpl*>(found.get());
}

bool ScreenDataHandler::parse(PropertyBag& data, Settings& settings, const char*& malformed) {
  QString text;
  // Each key is named before its value is tested, so on any early return the caller knows which
  // one to report. A custom lock without a stored ratio is reported under CustomAspectRatio.
  malformed = kUseBgColour;
  if (data.getString(kUseBgColour, text) && !parseBool(text, settings.useBgColour)) return false;
  malformed = kBgColour;
  if (data.getString(kBgColour, text) && !parseUInt(text, settings.bgColour)) return false;
  malformed = kAspectType;
  if (data.getString(kAspectType, text) &&
      (!parseUInt(text, settings.aspectType) || settings.aspectType > ScreenImpl::kAspectCustom)) {
    return false;
  }
  malformed = kCustomAspectRatio;
  if (data.getString(kCustomAspectRatio, text) && !parseRatio(text, settings.customAspectRatio)) return false;
  // A custom lock needs a ratio to lock to.
  if (settings.aspectType == ScreenImpl::kAspectCustom && settings.customAspectRatio == 0.0f) return false;
  malformed = nullptr;
  return true;
}

void ScreenDataHandler::read(const Utils::Ref<PropertyBag>& data) {
  Settings settings;
  const char* malformed = nullptr;
  if (data && !parse(*data, settings, malformed)) {
    QString text;
    data->getString(malformed, text);
    JECORE_LOG(Error, -3, "The project's screen settings are refused: \"%s\" is \"%s\"; the screen keeps its defaults",
               malformed, text.toUtf8().constData());
    // parse may have filled some fields before it failed; this drops them. With no bag at all the
    // defaults are applied as well.
    settings = Settings();
  }
  ScreenImpl* screen = tool();
  if (!screen) return;
  screen->setBackground(settings.useBgColour, settings.bgColour);
  screen->setAspectFromProject(settings.aspectType, settings.customAspectRatio);
}

Utils::Ref<PropertyBag> ScreenDataHandler::write() {
  const Utils::Ref<PropertyBag> bag = PropertyBag::create();
  ScreenImpl* screen = tool();
  PluginManager* plugins = editorPlugins();
  const Utils::Ref<Tool> found = plugins ? plugins->tool(QString::fromUtf8(JData::kToolKey)) : Utils::Ref<Tool>();
  auto* data = dynamic_cast<JData*>(found.get());
  bag->setBool(kUseBgColour, screen && screen->backgroundOverridden());
  bag->setColour(kBgColour, Maths::Color4b(data ? data->backgroundColour() : ScreenImpl::kOpaqueBlack));
  bag->setUInt(kAspectType, screen ? screen->aspectType() : 0u);
  // Written whatever the lock is, so a custom ratio survives a save made while another lock is on.
  bag->setFloat(kCustomAspectRatio, screen ? screen->customAspectRatio() : 0.0f);
  return bag;
}

void ScreenDataHandler::clear() {}

}  // namespace JEditor
