#pragma once
// Help > Content and Help > Web: where the help file is looked for, what the
// warnings say, and in which order it all happens. The front-end supplies
// what only it can do (the desktop's opener, its warning box).

#include <string>
#include <string_view>

// The caption of the Help menu's warning boxes.
inline constexpr char kHintCaption[] = "系统提示System Hint";

// The warning texts, in both languages, for a help file path or a web address.
std::string HelpFileWarning(std::string_view path);
std::string WebPageWarning(std::string_view address);

// What a front-end provides to the Help menu. Paths are the platform's own
// (native bytes on POSIX, UTF-8 on Windows).
class HelpMenuHost {
public:
    virtual ~HelpMenuHost() = default;
    // The help file beside the program, named after it.
    [[nodiscard]] virtual std::string HelpFileBeside() const = 0;
    // Where an installed program's help file lives; empty when there is none.
    [[nodiscard]] virtual std::string HelpFileInstalled() const = 0;
    [[nodiscard]] virtual bool IsFile(const std::string& path) const = 0;
    // Whether path is the running program's own file (same device and
    // inode, or the platform's equivalent), whatever it is called.
    [[nodiscard]] virtual bool IsProgram(const std::string& path) const = 0;
    // Hands a file or an address to the desktop; false when it refused.
    virtual bool OpenFile(const std::string& path) = 0;
    virtual bool OpenAddress(const std::string& address) = 0;
    // A warning box with kHintCaption, shown modally.
    virtual void ShowHint(const std::string& text) = 0;
};

// Opens the first help file found: beside the program first, so a renamed
// copy with its own help keeps it, then the installed one. The program itself
// is never a help file, whatever it is named. A missing file is reported by
// the first place; one the desktop failed to open, by its own path.
void OpenHelpContent(HelpMenuHost& host);

// Opens the product page; a refusal is reported with its address.
void OpenWebPage(HelpMenuHost& host);
