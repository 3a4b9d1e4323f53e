#pragma once
// Every model name the game gives a person of the crew on foot: the roster's (officers, pilots, engineers,
// medics, each marine kind, guests and others), the commander's careers' and the preloaded crew list,
// which names its models in lower case.
#include <array>

inline constexpr std::array<const char*, 50> crew_model_names = {
    "OFFICER_CE.3D",        "OFFICER_FO.3D",       "OFFICER_CMO.3D",      "OFFICER_NO.3D",
    "OFFICER_CO.3D",        "OFFICER_MO.3D",       "OFFICER_RE.3D",       "OFFICER_TO.3D",
    "PILOT_SCORPION.3D",    "PILOT_NIGHTWING.3D",  "PILOT_HELLRAISER.3D", "PILOT_ROAMER.3D",
    "PILOT_LACE.3D",        "PILOT_ROGUE.3D",      "PILOT_SHADOW.3D",     "PILOT_STARFIRE.3D",
    "CREW_SENGINEER.3D",    "CREW_FENGINEER.3D",   "CREW_MEDIC.3D",       "MARINE_EFORCE.3D",
    "MARINE_INFANTRY.3D",   "MARINE_SFORCE.3D",    "MARINE_AFORCE.3D",    "MARINE_RFORCE.3D",
    "MARINE_ECORPS.3D",     "MARINE_MCORPS.3D",    "OFFICER_GUEST.3D",    "OFFICER_M.3D",
    "officer_mcmdr.3d",     "officer_fcmdr.3d",    "pilot_male.3d",       "pilot_female.3d",
    "marine_infantry.3d",   "marine_rforce.3d",    "marine_eforce.3d",    "marine_aforce.3d",
    "marine_sforce.3d",     "marine_ecorps.3d",    "marine_mcorps.3d",    "crew_medic.3d",
    "crew_fengineer.3d",    "crew_sengineer.3d",   "officer_ce.3d",       "officer_co.3d",
    "officer_fo.3d",        "officer_cmo.3d",      "officer_mo.3d",       "officer_no.3d",
    "officer_re.3d",        "officer_to.3d",
};
