#pragma once

// chengling-settings check-master: each place of the MasterPassword setting in the order the
// program reads them, what the program finds there and why it is used, ignored or turns the
// master password off, and the master password that results. Exit code 0.
int CheckMaster();
