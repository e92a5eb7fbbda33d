/*
 * Stores the input as a saved window frame, reads it back as a rectangle, and checks that an
 * accepted frame survives another write and read unchanged.
 */
#include "FuzzSupport.h"

#include "Platform/UserDefaults.h"

#include <QRect>

#include <cstdlib>

// A window frame as the user-defaults file holds it ("x y w h").
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    Platform::UserDefaults& defaults = Platform::UserDefaults::standardUserDefaults();
    const QString name = QStringLiteral("Fuzz");
    // The key ends in the autosave name, which is how the lookup of "Fuzz" below reaches this
    // text.
    defaults.setObject(Platform::PlistValue(QString::fromUtf8(FuzzSupport::bytes(data, size))),
                       QStringLiteral("NSWindow Frame Fuzz"));
    const std::optional<QRect> frame = defaults.frameForAutosaveName(name);
    if (frame) {
        if (frame->width() <= 0 || frame->height() <= 0)
            std::abort();
        defaults.setFrameForAutosaveName(*frame, name);
        if (defaults.frameForAutosaveName(name) != frame)
            std::abort();
    }
    return 0;
}
