#pragma once
// What the program sets on its QApplication before any window exists: its
// name and icon, Qt's own texts in Czech and "*" in password edits.
//
// The application's display name is left unset on purpose: the desktop adds a
// set display name to every window title ("… - [Uživatelské účty] — ORBELIN
// QORV v. 1.0.0.0"), so the main window would carry the product title twice
// and every dialog a title that is not its own. Message boxes take the product
// title as their caption themselves (widgets/messages.h).

// Name, icon, InstallCzechTranslations(), UsePasswordStars().
void SetUpApplication();

// Loads Qt's Czech translations (qtbase_cs.qm from Qt's translations folder,
// Debian package qt6-translations-l10n), so that standard buttons read "Ano",
// "Ne", "Zrušit" and the standard dialogs speak Czech. False when the file is
// not installed; Qt's English texts stay then.
bool InstallCzechTranslations();

// Password edits show "*" for every character, whatever the style would use.
void UsePasswordStars();
