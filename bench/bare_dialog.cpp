// The yardstick of the start-up figure: the smallest Qt dialog program with a login's worth of
// controls, reporting its first paint.

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

#include "ShownProbe.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ShownProbe probe("QDialog");
    QDialog dialog;
    auto* form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("Логин"), new QLineEdit(&dialog));
    form->addRow(QStringLiteral("Пароль"), new QLineEdit(&dialog));
    form->addRow(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog));
    dialog.show();
    return app.exec();
}
