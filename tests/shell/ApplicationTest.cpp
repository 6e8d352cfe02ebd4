/*
 * Installs Qt's translations, then checks that the labels of a save dialog and the entries of a
 * line edit's context menu contain Japanese characters. The translator has to be installed before
 * the widgets are made, so that they are built with the translated texts.
 */
#include "shell/ui/Application.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>

// Qt's own texts of the standard dialogs and context menus speak Japanese once the
// program has loaded Qt's translations.
TEST(ApplicationTest, StandardDialogsAndContextMenusSpeakJapanese)
{
    const QRegularExpression japanese(QStringLiteral("[\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}]"));
    QTranslator* translator = TApplication::InstallQtTranslations();
    ASSERT_NE(translator, nullptr) << "Qt's Japanese translations are not installed";

    QFileDialog dialog(nullptr, QString(), QString(), QStringLiteral("wzb (*.wzb)"));
    // Only Qt's own dialog has child widgets such as lookInLabel that can be searched for.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_TRUE(lookIn->text().contains(japanese)) << lookIn->text().toStdString();

    QLineEdit edit(QStringLiteral("工事"));
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    ASSERT_FALSE(texts.isEmpty());
    for (const QString& text : texts)
        EXPECT_TRUE(text.contains(japanese)) << text.toStdString();

    // The translator is taken out again so that later tests in the same process do not inherit it.
    QCoreApplication::removeTranslator(translator);
    delete translator;
}
