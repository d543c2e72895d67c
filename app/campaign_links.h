#pragma once
// Fills the campaign's hooks with the social menus' part: the level time boards its detail
// pages open. Call once after each engine start.
namespace korvask::app {
void InstallCampaignHooks();
}
