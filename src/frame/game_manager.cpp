/*
 * Keeps the lives, tickets, language and advert pacing in one component that survives scene loads.
 * The first instance to wake becomes Instance and later ones destroy themselves. Lives and tickets
 * live in SecurePrefs with copies in numVidas and numTickets; changes to them pass through
 * SaveBalanceValue, which raises balanceVersion_ so the screens know to redraw. No timer adds
 * lives: ObtNumVidas works out the recharge from the saved clock when it is called, so it has to
 * run before QuitarVida. MostrarIntersticial alternates two kinds of advert, and the rewarded kind
 * pays its tickets through the handlers subscribed in OnEnable.
 */
#include "frame/game_manager.h"
#include "frame/booth_table.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <cfenv>

#include "frame/accessibility.h"
#include "platform/anim/animator.h"
#include "platform/core/debug.h"
#include "platform/core/input.h"
#include "platform/core/time.h"
#include "platform/services/services.h"
#include "platform/storage/prefs.h"
#include "platform/ui/widgets.h"
#include "text/game_texts_container.h"

#ifndef JP_STORE_URL
#define JP_STORE_URL ""
#endif

using namespace jp;

Ref<GameManager> GameManager::Instance;
const std::string GameManager::sNumVidas = "numVidas";
const std::string GameManager::sNumTickets = "numTickets";
const std::string GameManager::sUltimaRecarga = "tUltimaRecarga";
const std::string GameManager::PP_language = "PP_language";
const std::string GameManager::PP_audioOnOff = "PP_audioOnOff";

namespace {
// Rounds to the nearest integer, halves to the even neighbour.
int RoundHalfEven(float v) {
  // nearbyint follows the current rounding mode, so the mode is set for the call and then put
  // back: 2.5 gives 2 and 3.5 gives 4.
  int old = std::fegetround();
  std::fesetround(FE_TONEAREST);
  float r = std::nearbyint(v);
  std::fesetround(old);
  return int(r);
}
}  // namespace

const char* GameManager::SavedName(juego j) {
  const Booth* booth = BoothOf(j);
  // A value that is not in the table falls back to the dardos booth, and so shares its saved keys.
  return (booth ? booth : BoothOf(dardos))->savedName;
}

void GameManager::Reflect(Reflector& r) {
  r.Field("textsContainer_", textsContainer_);
  r.Field("tUltimoIntersticial", tUltimoIntersticial);
  r.Field("tFrecuenciaIntersticial", tFrecuenciaIntersticial);
  r.Field("numVidas", numVidas);
  r.Field("numTickets", numTickets);
  r.Field("numMaxVidas", numMaxVidas);
  r.Field("ticketsParaGancho", ticketsParaGancho);
  r.Field("InstaJuegos", InstaJuegos);
  r.Field("goPopupIntersRewarded", goPopupIntersRewarded);
  r.Field("goPopupIntersRewardedPremio", goPopupIntersRewardedPremio);
  r.Field("esperarRewardedIntersticial", esperarRewardedIntersticial);
  r.Field("txtTiempoInters", txtTiempoInters);
  r.Field("goNoTickets", goNoTickets);
  r.Field("rewardAmount", rewardAmount);
  r.Handler("ClickNoIntersticialRewarded", [this] { ClickNoIntersticialRewarded(); });
  r.Handler("ClickOkIntersRewarded", [this] { ClickOkIntersRewarded(); });
  r.Handler("MostrarSinTickets", [this](bool m) { MostrarSinTickets(m); });
  r.Handler("ClickRate", [this] { ClickRate(); });
}

void GameManager::Awake() {
  Input::SetMultiTouchEnabled(false);
  std::string systemName = Texts::LanguageName(Texts::Texts::GetSystemLanguage());
  std::string saved = Prefs::GetString(PP_language, systemName);
  Texts::LanguageCode language = Texts::Texts::GetSystemLanguage();
  if (auto code = Texts::ParseLanguageCode(saved))
    language = *code;
  else
    Debug::Log("PP_language \"" + saved + "\" names no language: using " + systemName);
  // Has to come before the first read of the protected store, which is the ticket balance on the
  // next line.
  SecurePrefs::Init(Storage::BuildPassPhrase(), Storage::BuildSalt());
  numTickets = SecurePrefs::GetInt(sNumTickets, 0);
  if (!Instance) {
    Instance = this;
    // Only the survivor speaks for the run: a later copy must not change the language on screen.
    Texts::Attach(*this, textsContainer_);
    language_ = language;
    SceneManager::DontDestroyOnLoad(gameObject());
    Accessibility::Apply();
    if (Services::IsSetUp() && !Services::Ads().IsInitialized()) Services::Ads().Initialize();
  } else {
    jp::Destroy(gameObject());
  }
}

void GameManager::OnEnable() {
  if (!Services::IsSetUp()) return;
  auto& ads = Services::Ads();
  // The handlers capture this, so the ids are kept for OnDisable to remove them; a subscription
  // left behind would call into a destroyed manager.
  subCompleted_ = ads.Subscribe(AdKind::RewardedInterstitial, AdOutcome::Completed, [this](const AdNotice& n) {
    RewardedInterstitialAdCompletedHandler(n.network, n.placement);
  });
  subSkipped_ = ads.Subscribe(AdKind::RewardedInterstitial, AdOutcome::Skipped, [this](const AdNotice& n) {
    RewardedInterstitialAdSkippedHandler(n.network, n.placement);
  });
}

void GameManager::OnDisable() {
  if (!Services::IsSetUp()) return;
  Services::Ads().Unsubscribe(subCompleted_);
  Services::Ads().Unsubscribe(subSkipped_);
  subCompleted_ = subSkipped_ = 0;
}

void GameManager::OnDestroy() {
  // A duplicate destroyed in Awake also ends up here, and without the comparison it would clear
  // the survivor's Instance.
  if (Instance == this) Instance = nullptr;
}

int GameManager::ObtValorGuardado(const std::string& key, int def) { return SecurePrefs::GetInt(key, def); }

void GameManager::SetValorGuardado(const std::string& key, int v) {
  // The two balance keys take the path that updates the cached fields and the version; written
  // directly, they would leave the counters on screen stale.
  if (key == sNumVidas || key == sNumTickets)
    SaveBalanceValue(key, v);
  else
    SecurePrefs::SetInt(key, v);
  SecurePrefs::Save();
}

void GameManager::SaveBalanceValue(const std::string& key, int value) {
  // Lies outside the range of an int, so a missing key never equals the value and a first write of
  // 0 is still stored and counted.
  constexpr long long kAbsent = LLONG_MIN;
  if (key == sNumVidas) numVidas = value;
  if (key == sNumTickets) numTickets = value;
  // Saving an unchanged value leaves the version alone, so the recharge check every few seconds
  // causes no redraws.
  if (SecurePrefs::GetInt64(key, kAbsent) == value) return;
  SecurePrefs::SetInt(key, value);
  ++balanceVersion_;
}

int GameManager::ObtNumTickets() {
  numTickets = SecurePrefs::GetInt(sNumTickets, 0);
  return numTickets;
}

void GameManager::AddTickets(int n) {
  // Saturates: a wrapped sum would turn a fortune into a debt.
  long long sum = (long long)ObtNumTickets() + n;
  // The sum is made in 64 bits and so cannot wrap before it is cut: 2147483645 + 5 is kept as
  // 2147483647.
  sum = std::clamp(sum, (long long)INT_MIN, (long long)INT_MAX);
  SaveBalanceValue(sNumTickets, int(sum));
  SecurePrefs::Save();
  numTickets = int(sum);
}

long long GameManager::NowSeconds() {
  auto since = Services::App().UtcNow().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(since).count();
}

int GameManager::ObtNumVidas() {
  // A value the save once held but can no longer give (damaged, or its row gone while its partner stays)
  // must not pay: such lives count as none, with the recharge clock restarting now. Lives and clock are
  // first written together, when the first life is taken; a save with neither is a new player's.
  const bool livesWritten = SecurePrefs::HasKey(sNumVidas), clockWritten = SecurePrefs::HasKey(sUltimaRecarga);
  // Defaults that the save does not normally hold let a failed read be told apart from a real
  // count or time.
  constexpr int kUnread = INT_MIN;
  constexpr long long kClockUnread = LLONG_MIN;
  const int savedLives = SecurePrefs::GetInt(sNumVidas, kUnread);
  const long long savedClock = SecurePrefs::GetInt64(sUltimaRecarga, kClockUnread);
  if ((livesWritten && savedLives == kUnread) || (clockWritten && savedClock == kClockUnread) ||
      livesWritten != clockWritten) {
    DebugPrint("Lives could not be read from the save; they count as none and come back with time");
    numVidas = 0;
    GuardarUltimaRecargaVidas(0);
    SaveBalanceValue(sNumVidas, numVidas);
    return numVidas;
  }
  numVidas = livesWritten ? savedLives : 10;
  long long last = clockWritten ? savedClock : 0;
  // A full count returns without writing anything, so the clock may be long out of date;
  // QuitarVida restarts it when it takes a life from the maximum.
  if (numVidas >= numMaxVidas) return numVidas;
  // A 32-bit clock saved past 2038-01-19 wrapped negative: it still names that moment.
  if (last < 0 && last >= INT_MIN) last += 1LL << 32;
  long long diff = NowSeconds() - last;
  int elapsed = int(std::clamp(diff, (long long)INT_MIN, (long long)INT_MAX));
  // With 750 seconds gone and 300 per life, extra is 2.5: two lives are added and the clock is set
  // to 150 seconds ago, so the next life comes after another 150. Rounding the remainder removes
  // the float error. A clock in the future gives a negative extra and changes nothing.
  float extra = float(elapsed) / float(segundo1Vida);
  if (extra > 0) {
    int whole = int(std::floor(extra));
    numVidas += whole;
    GuardarUltimaRecargaVidas(RoundHalfEven((extra - float(whole)) * float(segundo1Vida)));
  }
  // 8 lives and 900 seconds would make 11, which is cut to 10.
  numVidas = std::min(numVidas, numMaxVidas);
  SaveBalanceValue(sNumVidas, numVidas);
  return numVidas;
}

void GameManager::QuitarVida() {
  // Below the maximum the clock keeps running, so taking a life does not lose the time already
  // waited for the next one. Nothing here stops at zero; callers check ObtNumVidas first.
  if (numVidas == numMaxVidas) GuardarUltimaRecargaVidas(0);
  numVidas -= 1;
  SaveBalanceValue(sNumVidas, numVidas);
}

void GameManager::GuardarUltimaRecargaVidas(int segundosMenos) {
  SecurePrefs::SetInt64(sUltimaRecarga, NowSeconds() - segundosMenos);
}

void GameManager::MostrarIntersticial() {
  auto& ads = Services::Ads();
  float now = Time::time();
  // The turn flips only after a break has started. An advert that is not ready, or a call too
  // soon, returns early and leaves the same kind next in line. With the spacing of 45, a break at
  // 100 seconds allows the next one only after 145.
  if (tocaIntersReward) {
    if (!ads.IsReady(AdKind::RewardedInterstitial)) return;
    if (!(now > tUltimoIntersticial + tFrecuenciaIntersticial)) return;
    tUltimoIntersticial = now;
    StartRoutine(MostrarPopupIntersticialRewarded());
  } else {
    if (!ads.IsReady(AdKind::Interstitial)) return;
    if (!(now > tUltimoIntersticial + tFrecuenciaIntersticial)) return;
    tUltimoIntersticial = now;
    ads.Show(AdKind::Interstitial);
  }
  tocaIntersReward = !tocaIntersReward;
}

Routine GameManager::MostrarPopupIntersticialRewarded() {
  SetActiveIfAlive(goPopupIntersRewarded, true);
  esperarRewardedIntersticial = true;
  // Short steps let a refusal end the wait within about a tenth of a second. The first step leaves
  // 3.9, which the label shows as 4.
  float fEspera = 4.0f;
  float pasosEspera = 0.1f;
  // The countdown is a curtain over whatever scene comes next, so it counts real seconds: a tutorial
  // that stops the game's time under it must not stop it too.
  while (esperarRewardedIntersticial && fEspera > 0) {
    co_await WaitForSecondsRealtime{pasosEspera};
    fEspera -= pasosEspera;
    if (txtTiempoInters) {
      txtTiempoInters->SetText(Texts::Lookup("interrewarded_videostarting") + " " +
                               std::to_string(RoundHalfEven(fEspera)));
    }
  }
  SetTriggerOn(goPopupIntersRewarded.get(), "out");
  // Still true only if the countdown ran out; ClickNoIntersticialRewarded clears it, which ends
  // the loop and skips the advert.
  if (esperarRewardedIntersticial) Services::Ads().Show(AdKind::RewardedInterstitial);
  co_await WaitForSecondsRealtime{0.5f};
  SetActiveIfAlive(goPopupIntersRewarded, false);
}

void GameManager::ClickNoIntersticialRewarded() { esperarRewardedIntersticial = false; }

void GameManager::RewardedInterstitialAdCompletedHandler(const std::string&, const std::string&) {
  Debug::Log("Rewarded ad has completed. The user should be rewarded now.");
  // Paid as soon as the advert completes, so the reward does not depend on the notice's OK button,
  // which only closes it.
  AddTickets(5);
  ShowReward(5);
}

void GameManager::ShowReward(int tickets) {
  std::string amount = "+";  // appended: GCC 12 warns (wrongly, -Wrestrict) about a literal + string
  amount += std::to_string(tickets);
  if (rewardAmount) rewardAmount->SetText(amount);
  SetActiveIfAlive(goPopupIntersRewardedPremio, true);
}

void GameManager::RewardedInterstitialAdSkippedHandler(const std::string&, const std::string&) {
  Debug::Log("Rewarded ad was skipped. The user should NOT be rewarded.");
}

void GameManager::ClickOkIntersRewarded() {
  SetTriggerOn(goPopupIntersRewardedPremio.get(), "out");
  StartRoutine(EsperarCerrarOkIntersRewarded());
}

Routine GameManager::EsperarCerrarOkIntersRewarded() {
  co_await WaitForSecondsRealtime{0.5f};
  SetActiveIfAlive(goPopupIntersRewardedPremio, false);
}

void GameManager::MostrarSinTickets(bool mostrar) {
  SetActiveIfAlive(goNoTickets, mostrar);
}

void GameManager::ClickRate() {
  if (Services::Rating().IsPromptSwitchedOff())
    Services::App().OpenWebAddress(JP_STORE_URL);
  else
    Services::Rating().ShowPrompt();
}

void GameManager::DebugPrint(const std::string& s) { Debug::Log(s); }
