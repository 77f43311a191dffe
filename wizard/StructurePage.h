#pragma once

#include "PageForm.h"

// Page "Definizione della struttura": the organisational structures, the data each one processes and its
// tasks, above the list of all of them.
class StructurePage : public PageForm
{
    Q_OBJECT
public:
    explicit StructurePage(widgets::DataSource* struttura, QWidget* parent = nullptr);

    widgets::DBTextEdit* Struttura;
    widgets::DBMemo* DatiTrattati;
    widgets::DBMemo* Compiti;
    widgets::DBGrid* ElencoStrutture;
};
