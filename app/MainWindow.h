#pragma once

#include <QSize>

#include "ui/FormBase.h"

class QLabel;
class QMenu;
class QTimer;

// ORVEL.ERP
class TForm1 : public FormBase {
    Q_OBJECT
public:
    // The hub of the client: every window is reached from its menu. Creating it creates the
    // data module and the login window too.
    explicit TForm1(QWidget* parent = nullptr);

    // Set by the login: which server and database the client works on.
    void setServerCaption(const QString& caption);
    // Set by the login: whether the user may open the reference data ("Справочники").
    void allowReferenceData(bool allowed);

protected:
    void showEvent(QShowEvent* e) override;

private:
    static constexpr QSize kPictureSize{760, 480};

    void clearDatabase();
    void checkVersion();

    QMenu* m_referenceMenu;  // "N2": "Справочники"
    QTimer* m_versionTimer;  // "Timer1": version check every 30 s
    QLabel* m_picture;       // "Image1": the plant
};
