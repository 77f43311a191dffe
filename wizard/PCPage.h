#pragma once

#include "PageForm.h"

// Page "Inventario PC": the project's personal computers, above their list sorted by inventory code.
class PCPage : public PageForm
{
    Q_OBJECT
public:
    explicit PCPage(widgets::DataSource* pc, QWidget* parent = nullptr);

    widgets::DBTextEdit* Codice;
    widgets::DBTextEdit* Os;
    widgets::DBMemo* Tipo;
    widgets::DBMemo* Sw;
    widgets::DBTextEdit* Connessione;
    widgets::DBGrid* ElencoPC;
};
