#pragma once
// The DRS Editor's main window.

#include <QMainWindow>

class TDrsEditorForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TDrsEditorForm(QWidget* parent = nullptr);
    ~TDrsEditorForm() override;
};
