/*
 * Opens the help file or the web page through the host, and shows a bilingual hint when that
 * fails.
 */
#include "panel/helpmenu.h"

#include "panel/product.h"

std::string HelpFileWarning(std::string_view path) {
    std::string text = "不能打开帮助文件";
    text.append(path);
    text += "\r\nCan not Open Help File";
    text.append(path);
    return text;
}

std::string WebPageWarning(std::string_view address) {
    std::string text = "不能打开网页";
    text.append(address);
    text += "\r\nCan not Open Web Page";
    text.append(address);
    return text;
}

void OpenHelpContent(HelpMenuHost& host) {
    const std::string beside = host.HelpFileBeside();
    // Both paths are fetched before the first is tested. The first usable one ends the search even
    // if opening it fails, so the second is not a fallback for a failed open.
    for (const std::string& path : {beside, host.HelpFileInstalled()}) {
        if (!path.empty() && host.IsFile(path) && !host.IsProgram(path)) {
            if (!host.OpenFile(path))
                host.ShowHint(HelpFileWarning(path));
            return;
        }
    }
    // Reached when neither path qualified; the hint names only the first.
    host.ShowHint(HelpFileWarning(beside));
}

void OpenWebPage(HelpMenuHost& host) {
    const std::string address = product::kWebUrl;
    if (!host.OpenAddress(address))
        host.ShowHint(WebPageWarning(address));
}
