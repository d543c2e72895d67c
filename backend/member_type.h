#pragma once
namespace backend {

// The kind of a member of a game session, shared by the match records of the backend client and
// the race session's members.
enum class MemberType { Viewer = 0, Player = 1, Bot = 2 };

}  // namespace backend
