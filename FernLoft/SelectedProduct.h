#pragma once

#ifdef FERN_LAUNCHER_BUILD

#include <QString>
#include <functional>
#include <optional>

// The product chosen in the launcher's main window, for the windows and lists below it that are
// kept per product. The main window's controller gives the source once it exists; before that,
// and in a test that gives none, there is no product.
class SelectedProduct {
public:
    // The product's five-character code, or nullopt when no product is chosen.
    using CodeSource = std::function<std::optional<QString>()>;

    static void setCodeSource(CodeSource source);
    // Asks the source on the calling thread; the main thread is the only one that may.
    static std::optional<QString> code();
};

#endif
