#pragma once
// The Help menu's dialogs: a fixed client size (their form's), a title bar
// with a close box and nothing else, the interface font, and centred on the user's screen each
// time the program shows them.

#include <QDialog>
#include <QMargins>

#include <optional>

class QShowEvent;

class FixedDialog : public QDialog {
    Q_OBJECT

public:
    FixedDialog(int fontPixels, QWidget* parent = nullptr);

protected:
    // Fixes the client size at the one the form's setupUi gave the dialog.
    void FixFormSize();
    void showEvent(QShowEvent* event) override;
    // Work that only a shown dialog needs (its pictures, its measured
    // labels), done before its first showing rather than at start-up, where
    // every dialog is built but most runs never open one.
    virtual void FirstShow() {}

private:
    bool shown_ = false;
    std::optional<QMargins> frame_; // as taken at the first showing
};

// The window manager's frame around a window: its own once framed, before
// that another shown window's of the program; none when no window is framed.
QMargins GuessFrameMargins(const QWidget* window);

// Moves a top-level window, with a frame of frameMargins around it, to the
// middle of the available area of the screen the user works on: that of the
// active window, or the primary screen when no window of the program is active.
void CentreOnScreen(QWidget* window, QMargins frameMargins);

// Makes every text label of the window at least as tall and as wide as its
// font needs, descenders included, at any scale; positions stay as laid out.
void FitLabels(QWidget* window);
