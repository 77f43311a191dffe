#pragma once

#include "core/ExeInfo.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The about dialog: the banner, the maker, product and file version, five lines on the computer it runs
// on and the legal notice. Everything is read once, when the dialog is built; "OK" (Enter) closes it.
class TDlgInfo : public QDialog
{
    Q_OBJECT
public:
    explicit TDlgInfo(QWidget* parent = nullptr);

    // The banner's resource path; the picture is drawn at build time by tools/banner.
    static const QString& bannerResource();

    // Opens the maker's home page in the default web browser (a click on the banner).
    void cxImage1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();

    core::ExeInfo EI;
    QLabel* cxImage1;
    QLabel* Label1;
    QPlainTextEdit* Memo1;
    QLabel* Label2;
    QPushButton* Button1;
};
