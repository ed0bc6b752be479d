#pragma once
// The Animation Preview's window.

#include <QMainWindow>

class TOverviewForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TOverviewForm(QWidget* parent = nullptr);
    ~TOverviewForm() override;
};
