// The Help menu's order of places and its warnings, through a host that
// records what a front-end would be asked to do.

#include "panel/helpmenu.h"
#include "panel/product.h"

#include <doctest/doctest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Answers the menu's questions from its public fields and only records the requests, so neither
// the disk nor a viewer is touched. By default both places are known but hold no file, and the
// program has a path of its own.
class RecordingHost final : public HelpMenuHost {
public:
    std::string beside = "/opt/b/belvano.chm";
    std::string installed = "/usr/share/belvano/belvano.chm";
    std::set<std::string> files;
    std::string program = "/opt/b/belvano";
    bool opens = true;
    // Holds files and addresses in the order asked for, refused attempts included, because
    // recording comes before the answer.
    std::vector<std::string> opened;
    std::vector<std::string> hints;

    std::string HelpFileBeside() const override { return beside; }
    std::string HelpFileInstalled() const override { return installed; }
    bool IsFile(const std::string& path) const override { return files.count(path) != 0; }
    bool IsProgram(const std::string& path) const override { return path == program; }
    bool OpenFile(const std::string& path) override {
        opened.push_back(path);
        return opens;
    }
    bool OpenAddress(const std::string& address) override {
        opened.push_back(address);
        return opens;
    }
    void ShowHint(const std::string& text) override { hints.push_back(text); }
};

} // namespace

TEST_CASE("Help > Content opens the first help file found, or warns") {
    // clang-format off
    const struct {
        const char* name;
        std::set<std::string> files;
        // False empties the installed path, so a help file listed at that place is not found and
        // the warning names the path beside the program.
        bool installedKnown;
        // True makes the path beside the program's own path; it is then passed over even though it
        // exists as a file.
        bool besideIsProgram;
        bool opens;
        std::vector<std::string> opened;
        std::vector<std::string> hints;
    } cases[] = {
        {"beside first",       {"/opt/b/belvano.chm", "/usr/share/belvano/belvano.chm"}, true,  false, true,  {"/opt/b/belvano.chm"}, {}},
        {"then installed",     {"/usr/share/belvano/belvano.chm"},                      true,  false, true,  {"/usr/share/belvano/belvano.chm"}, {}},
        {"none: beside named", {},                                                      true,  false, true,  {}, {HelpFileWarning("/opt/b/belvano.chm")}},
        {"no installed place", {"/usr/share/belvano/belvano.chm"},                      false, false, true,  {}, {HelpFileWarning("/opt/b/belvano.chm")}},
        {"refused: own path",  {"/usr/share/belvano/belvano.chm"},                      true,  false, false, {"/usr/share/belvano/belvano.chm"}, {HelpFileWarning("/usr/share/belvano/belvano.chm")}},
        {"beside is the program, no other", {"/opt/b/belvano.chm"},                      false, true,  true,  {}, {HelpFileWarning("/opt/b/belvano.chm")}},
        {"beside is the program, installed", {"/opt/b/belvano.chm", "/usr/share/belvano/belvano.chm"}, true, true, true, {"/usr/share/belvano/belvano.chm"}, {}},
    };
    // clang-format on
    for (const auto& c : cases) {
        CAPTURE(c.name);
        RecordingHost host;
        host.files = c.files;
        host.opens = c.opens;
        if (!c.installedKnown)
            host.installed.clear();
        if (c.besideIsProgram)
            host.program = host.beside;
        OpenHelpContent(host);
        // Whole vectors are compared, so a second attempt would show: when opening the installed
        // file is refused, nothing else is tried and the one warning names that path, not the one
        // beside.
        CHECK(host.opened == c.opened);
        CHECK(host.hints == c.hints);
    }
}

TEST_CASE("Help > Web opens the product address, or warns with it") {
    RecordingHost host;
    OpenWebPage(host);
    CHECK(host.opened == std::vector<std::string>{product::kWebUrl});
    CHECK(host.hints.empty());
    host.opens = false;
    // The same host goes on with hints still empty, so the one hint expected below comes from this
    // refused call.
    OpenWebPage(host);
    CHECK(host.hints == std::vector<std::string>{WebPageWarning(product::kWebUrl)});
}

TEST_CASE("the warnings carry both languages and the path or address twice") {
    // Each phrase runs straight into the path without a space, CR LF parts the two languages, and
    // the Chinese characters in the path stay as they are.
    CHECK(HelpFileWarning("/x/帮助.chm") ==
          "不能打开帮助文件/x/帮助.chm\r\nCan not Open Help File/x/帮助.chm");
    CHECK(WebPageWarning("https://a.example/") ==
          "不能打开网页https://a.example/\r\nCan not Open Web Pagehttps://a.example/");
    CHECK(std::string(kHintCaption) == "系统提示System Hint");
}
