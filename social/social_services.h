#pragma once
// InstallSocialServices: connects the social services to the backend client and the facade for
// the current run. It fills VelmoServer::Social() (the pushes and the login content's social keys
// reach the clan, chat-room, friends and invitation modules) and subscribes the facade's club
// view to the clan's events. The app calls it at start-up; a new engine run needs it again.
namespace social {

void InstallSocialServices();

}  // namespace social
