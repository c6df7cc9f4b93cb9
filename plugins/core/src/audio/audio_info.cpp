/*
 * Describes the audio manager to the editor with fixed values; the id is the same key under which
 * the tool's builder is filed.
 */
#include "audio/audio_info.h"

#include "jeplugcore/audio_mgr.h"

namespace JEditor {

QString AudioInfo::id() { return QString::fromUtf8(AudioMgr::kToolKey); }
unsigned int AudioInfo::version() { return 1030000; }
QString AudioInfo::comment() { return QStringLiteral("Audio output and listening microphone"); }
QString AudioInfo::company() { return QStringLiteral("JKit"); }
QString AudioInfo::copyright() { return QStringLiteral("Copyright (c) the JKit developers"); }

}  // namespace JEditor
