/*
 * Ties this folder's four component classes to the names they are registered under, all in the
 * registry passed in.
 */
#include "services/register.h"

#include "services/firebase_manager.h"
#include "services/firebase_notif_controller.h"
#include "services/privacy_consent.h"
#include "services/settings_panel.h"

void RegisterGameServiceTypes(jp::ComponentRegistry& r) {
  r.Add<Ctrl_Settings>("Ctrl_Settings");
  r.Add<GDPR>("GDPR");
  r.Add<FirebaseManager>("FirebaseManager");
  r.Add<FirebaseNotifController>("FirebaseNotifController");
}
