#pragma once
// The share sheet on the desktop: hands a subject, a text and an attached file
// to the desktop's e-mail composer (xdg-email), started with an argument
// vector, never through a shell, so no part of the text can become a command.
// When no composer can be started, the text goes to the clipboard instead and
// the caller tells the user so.
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class ShareOutcome {
    Composer,   // the composer was started with the message
    Clipboard,  // no composer: the text is on the clipboard
    Nothing     // neither worked
};

class ShareSheet {
public:
    static ShareOutcome Share(const std::string& file, const std::string& subject, const std::string& text);
    // Puts the text on the clipboard (the tests' clipboard when one is set); false when there is none.
    static bool CopyToClipboard(const std::string& text);
    // The composer's argument vector: program, --subject, --body, --attach
    // (left out when there is no file), and the mailto target at the end.
    static std::vector<std::string> ComposerArguments(const std::string& file, const std::string& subject,
                                                      const std::string& text);

    // Tests: what starts the composer and what sets the clipboard; nullptr
    // puts the real ones back.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;
    using Clipboard = std::function<bool(const std::string& text)>;
    static void SetLauncherForTests(Launcher launcher);
    static void SetClipboardForTests(Clipboard clipboard);
};

}  // namespace engine
