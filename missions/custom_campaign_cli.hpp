// The command-line tools for user-campaign texts:
//
//   aerodrome --check-campaign FILE    reads the campaign and prints it as this build writes it
//   aerodrome --import-campaign FILE   stores it among the player's campaigns under a new uid
//
// Both read the file whole with every check a campaign from the store or the server gets, in a
// headless engine of their own; the file's folder and any --content folders are searched for
// location templates before the built-in content. A refused file prints
// "Campaign rejected: <reason>" and ends with a non-zero code, and an import then stores nothing
// and takes no uid.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Prints the campaign written back (one line) on standard output; 0 when it was read.
int CheckCampaignCommand(const std::string& file, const std::vector<std::string>& extraContent = {});
// Stores the campaign in the user data folder's store under "Custom_<uid>", uid taken from the
// career's counter, and prints "Campaign stored under Custom_<uid>"; 0 when it was stored.
int ImportCampaignCommand(const std::string& file, const std::vector<std::string>& extraContent = {});
