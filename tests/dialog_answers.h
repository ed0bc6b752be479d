#pragma once
// Stand-ins for the user at message boxes and file dialogs: each records
// what was asked and gives the answer a test set, for as long as it lives.

#include <QMessageBox>
#include <QStringList>
#include <vector>

#include "ui/dialogs.h"

struct TBoxRecorder
{
    std::vector<TMessageBoxRequest> Seen;
    QMessageBox::StandardButton Answer = QMessageBox::Ok;
    TBoxRecorder()
    {
        SetMessageBoxHandler([this](const TMessageBoxRequest& r) {
            Seen.push_back(r);
            return Answer;
        });
    }
    ~TBoxRecorder() { SetMessageBoxHandler({}); }
};

struct TFileAnswer
{
    std::vector<TFileDialogRequest> Seen;
    QStringList Files;
    TFileAnswer()
    {
        SetFileDialogHandler([this](const TFileDialogRequest& r) {
            Seen.push_back(r);
            return TFileDialogResult{Files, r.SelectedFilter};
        });
    }
    ~TFileAnswer() { SetFileDialogHandler({}); }
};
