/*
 * Builds a tool bar with four actions, and captions them in a separate step that can be repeated.
 * The actions and the bar are children of `owner`, which deletes them. The actions start without
 * text and unconnected: the caller has to run LandEditorToolBar and connect their triggered
 * signals.
 */
#include "drs_editor/editor_tool_bar.h"

#include <QAction>
#include <QKeySequence>
#include <QStyle>
#include <QToolBar>
#include <QWidget>

#include "formats/language.h"

TEditorToolBar MakeEditorToolBar(QWidget* owner)
{
    QStyle* style = owner->style();
    TEditorToolBar bar{};
    bar.Open = new QAction(style->standardIcon(QStyle::SP_DialogOpenButton), QString(), owner);
    bar.Open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    bar.SaveAs = new QAction(style->standardIcon(QStyle::SP_DialogSaveButton), QString(), owner);
    bar.SaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    bar.SaveAndResult = new QAction(style->standardIcon(QStyle::SP_DialogApplyButton), QString(), owner);
    bar.Exit = new QAction(style->standardIcon(QStyle::SP_DialogCloseButton), QString(), owner);
    for (QAction* a : {bar.Open, bar.SaveAs, bar.SaveAndResult, bar.Exit})
        owner->addAction(a);

    bar.ToolBar = new QToolBar(owner);
    // A tool bar shows icons only by default, so the captions need this style to appear.
    bar.ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar.ToolBar->setIconSize(QSize(16, 16));
    bar.ToolBar->addAction(bar.Open);
    bar.ToolBar->addAction(bar.SaveAs);
    bar.ToolBar->addSeparator();
    bar.ToolBar->addAction(bar.SaveAndResult);
    bar.ToolBar->addAction(bar.Exit);
    return bar;
}

void LandEditorToolBar(const TEditorToolBar& bar)
{
    // The ampersand makes the letter after it the button's Alt key.
    bar.Open->setText(GetLangText(227, QString::fromUtf8("载入(&L)...")));
    bar.SaveAs->setText(GetLangText(228, QString::fromUtf8("保存到(&S)...")));
    bar.SaveAndResult->setText(GetLangText(248, QString::fromUtf8("返回并保存")));
    bar.Exit->setText(GetLangText(229, QString::fromUtf8("退出(&X)")));
}
