#pragma once
// The SLP Editor's main window.

#include <QMainWindow>

class TAdjustForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TAdjustForm(QWidget* parent = nullptr);
    ~TAdjustForm() override;
};
