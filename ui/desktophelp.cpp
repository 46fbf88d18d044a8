#include "ui/desktophelp.h"

#include "settings/exepath.h"
#include "settings/location.h"
#include "settings/placementfacts.h"
#include "ui/ErrorBox.h"

#include <QByteArray>
#include <QDesktopServices>

#include <sys/stat.h>

namespace {

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

InstallPlaces ConfiguredInstallPlaces() {
#if defined(BELVANO_INSTALL_DATADIR)
    return {ConfiguredInstallFolder(), BELVANO_INSTALL_DATADIR};
#else
    return {ConfiguredInstallFolder(), {}};
#endif
}

std::string InstalledHelpFile(const std::string& exePath, const InstallPlaces& places) {
    if (places.programFolder.empty() || places.dataFolder.empty())
        return {};
    // Only the folder counts here, not whether it may be written.
    if (!ProgramFolderFactsOf(exePath, places.programFolder).isInstallFolder)
        return {};
    return places.dataFolder + "/belvano/" + BaseName(ChangeFileExt(exePath, ".chm"));
}

QUrl NativeFileUrl(const std::string& path) {
    // QString holds only valid text: bytes that are not UTF-8 travel
    // percent-encoded, which QUrl keeps as they are. (QUrl's own encoder takes
    // a QString and would turn them into U+FFFD first.)
    const QByteArray encoded = QByteArray::fromStdString(path).toPercentEncoding("/!$&'()*+,;=:@");
    return QUrl::fromEncoded(QByteArrayLiteral("file://") + encoded, QUrl::StrictMode);
}

DesktopHelpHost::DesktopHelpHost(std::string exePath, std::string installed, QWidget* owner)
    : exePath_(std::move(exePath)), installed_(std::move(installed)), owner_(owner) {}

std::string DesktopHelpHost::HelpFileBeside() const {
    return ChangeFileExt(exePath_, ".chm");
}

bool DesktopHelpHost::IsFile(const std::string& path) const {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool DesktopHelpHost::IsProgram(const std::string& path) const {
    struct stat help {
    }, program{};
    return stat(path.c_str(), &help) == 0 && stat(exePath_.c_str(), &program) == 0 &&
           help.st_dev == program.st_dev && help.st_ino == program.st_ino;
}

bool DesktopHelpHost::OpenFile(const std::string& path) {
    // A file URL hands the path to the desktop's opener as data, never as a command line.
    return QDesktopServices::openUrl(NativeFileUrl(path));
}

bool DesktopHelpHost::OpenAddress(const std::string& address) {
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

void DesktopHelpHost::ShowHint(const std::string& text) {
    ShowMessageBox(QMessageBox::Warning, QString::fromUtf8(kHintCaption),
                   QString::fromStdString(text), owner_);
}
