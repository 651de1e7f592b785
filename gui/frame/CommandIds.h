#pragma once
// Command and window ids of the GUI's menus, toolbar, accelerators and frame
// windows, with the platform framework's values where the framework owns them.

namespace qrn::gui {

// File
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_CLOSE = 57602;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_SAVE_AS = 57604;
inline constexpr int ID_FILE_MRU_FILE1 = 57616;  // ten in a row
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_GENERATE_INSTALL_FILES = 32775;
inline constexpr int ID_GENERATE_INSTALL_FILES_TB = 32869;
inline constexpr int ID_GENERATE_MEDIA = 32808;
inline constexpr int ID_GENERATE_MEDIA_TB = 32822;
inline constexpr int ID_GENERATE_REPORT = 32794;
inline constexpr int ID_GENERATE_REPORT_TB = 32790;

// Edit
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_SELECT_ALL = 32859;
inline constexpr int ID_EDIT_VALUE = 32804;
inline constexpr int ID_EDIT_LOCK = 32791;
inline constexpr int ID_EDIT_LOCK_TB = 32786;
inline constexpr int ID_EDIT_HIDE = 32792;
inline constexpr int ID_EDIT_HIDE_TB = 32787;
inline constexpr int ID_EDIT_PROMPT = 32793;
inline constexpr int ID_EDIT_PROMPT_TB = 32788;
inline constexpr int ID_EDIT_CLEAR_LOCK_HIDE = 32807;
inline constexpr int ID_EDIT_RESTORE_DEFAULTS = 32797;
inline constexpr int ID_EDIT_MARK_REVIEWED = 32802;

// Tools
inline constexpr int ID_TOOLS_COMPONENTS = 32798;
inline constexpr int ID_TOOLS_UPDATE_RELEASE = 32800;
inline constexpr int ID_TOOLS_OPTIONS = 32781;

// View
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;

// Help
inline constexpr int ID_HELP_TOPICS = 57670;
inline constexpr int ID_HELP_FEEDBACK = 32860;
inline constexpr int ID_APP_ABOUT = 57664;

// Focus cycling over the panes of the workspace window.
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;

// Frame windows and status bar panes.
inline constexpr int AFX_IDW_TOOLBAR = 59392;
inline constexpr int AFX_IDW_STATUS_BAR = 59393;
inline constexpr int AFX_IDW_PANE_FIRST = 59648;
inline constexpr int ID_INDICATOR_STATUS_PANE = 220;
inline constexpr int ID_INDICATOR_CAPS = 59137;
inline constexpr int ID_INDICATOR_NUM = 59138;
inline constexpr int ID_INDICATOR_SCRL = 59139;

// Help topic contexts.
inline constexpr int HELP_CONTEXT_GENERAL = 1;
inline constexpr int HELP_CONTEXT_SETUP = 2;
inline constexpr int HELP_CONTEXT_SMBIOS = 3;
inline constexpr int HELP_CONTEXT_MODULES = 5;
inline constexpr int HELP_CONTEXT_FEEDBACK = 6;

}  // namespace qrn::gui
