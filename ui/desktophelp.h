#pragma once
// The Help menu's way to this desktop: paths in the file system's own bytes,
// the desktop's opener and the warning box.

#include "panel/helpmenu.h"

#include <QUrl>

#include <string>

class QWidget;

// Where the build installs the program and its data; empty when it did not say.
struct InstallPlaces {
    std::string programFolder;
    std::string dataFolder;
};
InstallPlaces ConfiguredInstallPlaces();

// The help file the installed program keeps in the data folder, or empty for
// a program anywhere but the install folder (whatever name reaches it, as the
// settings placement decides): a copy never looks in a folder derived
// from where it happens to be, which another user may have made.
std::string InstalledHelpFile(const std::string& exePath, const InstallPlaces& places);

// A file URL for a path in the file system's own bytes, valid UTF-8 or not.
QUrl NativeFileUrl(const std::string& path);

class DesktopHelpHost final : public HelpMenuHost {
public:
    DesktopHelpHost(std::string exePath, std::string installed, QWidget* owner);

    [[nodiscard]] std::string HelpFileBeside() const override;
    [[nodiscard]] std::string HelpFileInstalled() const override { return installed_; }
    [[nodiscard]] bool IsFile(const std::string& path) const override;
    [[nodiscard]] bool IsProgram(const std::string& path) const override;
    bool OpenFile(const std::string& path) override;
    bool OpenAddress(const std::string& address) override;
    void ShowHint(const std::string& text) override;

private:
    std::string exePath_;
    std::string installed_;
    QWidget* owner_;
};
