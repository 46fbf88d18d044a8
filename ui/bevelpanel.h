#pragma once
// A classic bevelled panel: a lowered outer edge around a raised inner one.

#include <QFrame>

class TBevelPanel : public QFrame {
    Q_OBJECT

public:
    explicit TBevelPanel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
