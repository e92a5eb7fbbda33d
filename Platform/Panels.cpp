/*
 * Routes open and save panel requests to whoever can answer: a responder first, then the installed
 * windows, otherwise nullopt at once. The setters fill process-wide state that the run methods
 * read at each call. A save answer also passes through the extension step, whichever source gave
 * it.
 */
#include "Platform/Panels.h"

#include "Platform/RunLoop.h"

namespace Platform {

namespace {

struct Responders {
    Panels::OpenResponder open;
    Panels::SaveResponder save;
};

Responders& responders()
{
    static Responders current;
    return current;
}

PanelWindows*& installedWindows()
{
    static PanelWindows* windows = nullptr;
    return windows;
}

} // namespace

void Panels::installWindows(PanelWindows* windows)
{
    installedWindows() = windows;
}

void Panels::setOpenResponder(OpenResponder responder)
{
    responders().open = std::move(responder);
}

void Panels::setSaveResponder(SaveResponder responder)
{
    responders().save = std::move(responder);
}

void Panels::clearResponders()
{
    // Drops both responders but leaves the installed windows in place.
    responders() = Responders();
}

std::optional<QStringList> Panels::runOpenPanel(const OpenPanelRequest& request, QWidget* parent)
{
    if (const OpenResponder& responder = responders().open) {
        // Lives until the responder has returned, so its answer is given inside a modal session,
        // as with a window.
        Modal::Session session;
        return responder(request);
    }
    if (PanelWindows* windows = installedWindows())
        return windows->runOpenPanel(request, parent);
    return std::nullopt;
}

namespace {

// The chosen path with the required file type's extension.
std::optional<QString> withRequiredType(std::optional<QString> chosen, const SavePanelRequest& request)
{
    if (!chosen || request.fileTypes.isEmpty())
        return chosen;
    const QString suffix = u'.' + request.fileTypes.first();
    // With "pdf" first, "a" becomes "a.pdf", "a.PDF" stays as it is and "a.txt" becomes
    // "a.txt.pdf"; further types in the list are not consulted.
    if (!chosen->endsWith(suffix, Qt::CaseInsensitive))
        *chosen += suffix;
    return chosen;
}

std::optional<QString> answerSavePanel(const SavePanelRequest& request, QWidget* parent)
{
    if (const Panels::SaveResponder& responder = responders().save) {
        Modal::Session session;
        return responder(request);
    }
    if (PanelWindows* windows = installedWindows())
        return windows->runSavePanel(request, parent);
    return std::nullopt;
}

} // namespace

std::optional<QString> Panels::runSavePanel(const SavePanelRequest& request, QWidget* parent)
{
    return withRequiredType(answerSavePanel(request, parent), request);
}

} // namespace Platform
