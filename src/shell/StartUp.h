#pragma once
// The client's start-up after the main window is shown, in its fixed order: connect, compare versions,
// system data through the disk cache, language table, account set, switches, metadata, hints, login,
// rights, base-data caches, company and product texts, server clock, menu.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace metadata {
class ModuleStores;
}

namespace shell {

class TfrmMain;

// Routes the server layer's messages and translations to the dialog functions and the language table.
void ConnectClientSeams();
// Puts new module metadata in use: the environment's caches (those of the old metadata go with it), the
// environment's clock, data path and module opening, and the hints' usage lookups.
void UseModuleStores(std::shared_ptr<const metadata::ModuleStores> stores);
// Registers the window classes that exist and the generic window of each module type.
void RegisterFormClasses();

// The account-set form, again after each language change; false when it was closed without success.
bool InitUserDatabase();
// The employee login (operatorNo -1: anyone); false when it was closed without success.
bool InitLogin(int operatorNo);
bool LoadUserDatabaseInfo();
// The system's own base-data modules whose caches the start-up opens.
QStringList StartUpBaseDataModuleCodes(const metadata::ModuleStores &stores);
// Opens and synchronises the caches of the system's own base-data modules.
void LoadBaseDataCaches();
bool InitDeveloperInfo();

// The whole after-show start-up. Failures show their message; false means the program must end.
bool RunAfterShowStartUp(TfrmMain &main);

} // namespace shell
