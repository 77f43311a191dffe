#pragma once

#include "PageForm.h"

// Page "Connettivita": the project's Internet connections, above their list in the database's order.
class ConnectivityPage : public PageForm
{
    Q_OBJECT
public:
    explicit ConnectivityPage(widgets::DataSource* connessioni, QWidget* parent = nullptr);

    widgets::DBTextEdit* Connessione;
    widgets::DBMemo* Apparecchio;
    widgets::DBTextEdit* Provider;
    widgets::DBGrid* ElencoConnessioni;
};
