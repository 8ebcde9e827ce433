#pragma once

#include <QWidget>

// The menu window. (Placeholder frame until the window is dressed.)
class TfrmMain final : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmMain(QWidget *parent = nullptr);
};
