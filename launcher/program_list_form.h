#pragma once
// The launcher window: starts one of the three tools in a process of its own.

#include <QStringList>
#include <QWidget>

class TProgramListForm : public QWidget
{
    Q_OBJECT
public:
    explicit TProgramListForm(QWidget* parent = nullptr);
    ~TProgramListForm() override;

    // Runs the executable again with `args`, in the executable's folder.
    static bool StartSelf(const QStringList& args);
};
