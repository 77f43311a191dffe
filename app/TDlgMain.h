#pragma once

#include "core/FormStorage.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class OptionalDateEdit;

// The initial-information dialog: the titolare with his credentials and the author of the DPS, entered once
// and kept in section MainData of the settings file by the storage FS.
class TDlgMain : public QDialog
{
    Q_OBJECT
public:
    explicit TDlgMain(QWidget* parent = nullptr);
    ~TDlgMain() override;

    QLineEdit* TitRagSog;
    QLineEdit* TitNascita;
    OptionalDateEdit* TitData;
    QLineEdit* TitUID;
    QLineEdit* TitPSWD;
    QLineEdit* RedRagSoc;
    QLineEdit* RedQLF;
    QCheckBox* HideFirst;
    QPushButton* CancelBtn;
    QPushButton* OkBtn;

    // "&Avanti" is enabled exactly when the seven fields hold text that is not blank.
    void TitRagSogPropertiesChange();
    void OkBtnClick();

    // Declared after the controls: its destroy-time save reads them.
    core::FormStorage FS;

private:
    void FormCreate();
};
