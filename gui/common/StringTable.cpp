/*
 * Keeps the program's texts in one constant array and finds them by binary search on the id. Both
 * lookups lean on one rule, that the rows stand in ascending id order, and the list of ids takes
 * its order from the same rows. A text comes back exactly as its row holds it, with specifiers,
 * line breaks, tabs and ampersands untouched; filling in values is left to formatText, as in
 * releaseRefusalText. The array is built at compile time and does not change, so the functions
 * need no setup and can be called in any order.
 */
#include "gui/common/StringTable.h"

#include <algorithm>
#include <iterator>

#include "gui/common/StringIds.h"

namespace qrn::gui {
namespace {

// One row of the table. It is a plain aggregate, so kStrings can be constexpr and hasString can
// make a probe row from an id alone. A new row goes where its id sorts, not at the end: with ids
// 10, 30, 20 a search for 20 looks at 30 in the middle, turns left, passes 10 and ends on 30, so
// the id counts as missing although its row is there.
struct StringEntry {
  // The search key, and the only field the comparisons read. Ids need not be consecutive, since
  // rows are found by order and not by position. Each must occur once: of two rows with one id,
  // lower_bound stops at the first, so the second text could not be loaded and stringIds would
  // list the id twice.
  int id;
  // A UTF-16 literal ending in a zero unit, from which loadString gets the length. It lasts as
  // long as the program, so the row owns nothing. Adjacent pieces are joined without a space,
  // hence the blank at the end of a wrapped piece. Specifiers take arguments in order and by type:
  // IDS_INTEGER_BETWEEN has two %s, so its bounds must be passed as text. The QStrings 1 and 8
  // give "between 1 and 8"; two ints would leave both places empty.
  const char16_t* text;
};

// Sorted by id; width of status pane 1 is the width of its 79 blanks.
constexpr StringEntry kStrings[] = {
    {IDS_BIO_NAME_MISSING, u"Filename for output *.BIO file not specified."},
    {IDS_INI_NAME_MISSING, u"Filename for output *.INI file not specified."},
    {IDS_ERROR_GENERATING_INI, u"Error generating INI file."},
    {IDS_ERROR_GENERATING_BIO, u"Error generating BIO file."},
    {IDR_WORKSPACE_TYPE,
     u"\nUntitled\nUntitled\nTavix Quarnel Selvane Workspace Files (*.qrw)\n.qrw\nQRNSEGUI.Document\nTavix "
     u"Quarnel Selvane Workspace"},
    {IDS_GENERATE_MEDIA, u"Generate Media"},
    {IDS_FILE_NOT_EXPECTED_FORMAT,
     u"This file is not in the expected format.  To prevent future conflicts, verify that you have chosen a "
     u"valid file."},
    {IDS_FAILURE_COPYING_BIOS, u"Failure copying BIOS file: %s"},
    {IDS_MISSING_BIOS_FILE, u"Missing BIOS file: %s, Failed to copy file"},
    {IDS_DISK_NOT_DETECTED, u"Disk not detected, please insert floppy in drive"},
    {IDS_FILE_EXISTS_OVERWRITE, u"File %s already exists. Do you wish to overwrite the file?"},
    {IDS_CONFIRM_FILE_REPLACE, u"Confirm File Replace"},
    {IDS_COPY_DISK_FULL, u"Disk full.\nFailed to copy %s to %s"},
    {IDS_COPY_NO_DRIVE, u"The system cannot find the drive specified.\nFailed to copy %s to %s"},
    {IDS_COPY_WRITE_PROTECTED, u"The media is write protected.\nFailed to copy %s to %s"},
    {IDS_COPY_NO_DEVICE, u"The system cannot find the device specified.\nFailed to copy %s to %s"},
    {IDS_FILE_GENERATED, u"File generated successfully!"},
    {IDS_MY_SYSTEM, u"My System"},
    {IDS_SMBIOS, u"SMBIOS"},
    {IDS_FLEX_MODULES, u"Flex Modules"},
    {IDS_CLOSE_WORKSPACE_FAILED, u"Failure occured while closing workspace"},
    {IDS_INTEGER_BETWEEN, u"The value must be an integer between %s and %s"},
    {IDS_ENTER_INTEGER_BETWEEN, u"Enter an integer value between %s and %s"},
    {IDS_DOUBLE_CLICK_TO_EDIT, u"Double-click to edit a value."},
    {IDS_SELECT_FROM_LIST, u"Select an item from the list"},
    {IDS_PROVIDE_FOR, u"Provide a %s for the %s"},
    {IDS_STRING_AS_PROMPT, u"string as the prompt"},
    {IDS_STRING, u"string"},
    {IDS_FAILED_TO_GENERATE, u"Failed to generate file"},
    {IDS_REGISTRY_KEY, u"Tavix"},
    {IDS_SETTINGS_SECTION, u"Settings"},
    {IDS_WARN_ADVANCED_CMOS, u"WarnAdvancedCMOS"},
    {IDS_CHOOSE_DIRECTORY, u"Choose Directory"},
    {IDS_BIOS_DEFAULT_DIR, u"BiosDefaultDir"},
    {IDS_INI_DEFAULT_DIR, u"IniDefaultDir"},
    {IDS_IWP_DEFAULT_DIR, u"IwpDefaultDir"},
    {IDS_REPORT_DEFAULT_DIR, u"ReportDefaultDir"},
    {IDS_QRN_BIOS_FILE, u"qRN BIOS File"},
    {IDS_BIOS_ID, u"BIOS ID"},
    {IDS_FILES_COPIED, u"Files copied successfully!"},
    {IDS_BIOS_BUILD_DATE, u"BIOS Build Date"},
    {IDS_QRN_BIOS_FILE_HELP, u"Quarnel BIOS file used in this workspace"},
    {IDS_BIOS_ID_HELP, u"BIOS ID of the BIOS used in this workspace"},
    {IDS_BIOS_BUILD_DATE_HELP, u"Build date of the BIOS used in this workspace"},
    {IDS_SAVE_FAILED, u"Failed to save workspace"},
    {IDS_DRIVE_NOT_AVAILABLE, u"Drive not available"},
    {IDS_DOUBLE_CLICK_DEFAULT,
     u"Double-click to edit a value. * Indicates the default BIOS value for this setting."},
    {IDS_SELECT_DEFAULT,
     u"Select an item from the list. * Indicates the default BIOS value for this setting."},
    {IDS_LOCKED_SETTING, u"Locked Setting"},
    {IDS_HIDDEN_SETTING, u"Hidden Setting"},
    {IDS_CHANGE_BIOS_FAILED, u"Failed to change BIOS file"},
    {IDS_ERROR_APP_CLOSE, u"An error has occurred.  The application will be closed."},
    {IDS_HELP_FILE, u"quarnex.chm"},
    {IDS_FILE_NOT_VALID, u"File not valid"},
    {IDS_WARN_THERMAL, u"WarnThermal"},
    {IDS_CREATE_NEEDS_QRN,
     u"A workspace can only be created with an .qrn file.  Verify that the file is a valid *.qrn file."},
    {IDS_INVALID_DIRECTORY, u"Invalid directory"},
    {IDS_OPERATION_FAILED, u"Unable to complete operation successfully."},
    {IDS_SAVE_READ_ONLY, u"Unable to save workspace, file is read only."},
    {IDS_ENTER_PROMPT, u"Enter %s"},
    {IDS_VALUE_TRUNCATED, u"Exceeded maximum number of characters allowed.  This value has been truncated."},
    {IDS_SPACE_FRACTIONAL_MB, u"%.2fMB Available / %.2fMB Total"},
    {IDS_SPACE_UNKNOWN, u"Could not determine available disk space"},
    {IDS_INVALID_BIOS_NO_COPY, u"Invalid BIOS File, files will not be copied"},
    {IDS_COPY_FLOPPY_FAILED, u"Error copying one or more files to disk.  Generate floppy not successful."},
    {IDS_COPY_SHARING_VIOLATION,
     u"The process cannot access the file because it is being used by another process.\nFailed to copy %s to "
     u"%s"},
    {IDS_COPY_PART_FAILED,
     u"Failed to copy %s to %s.    Verify that the workspace was opened with a .qrn and a matching .bio file "
     u"located in the same directory.  Otherwise, that .bio file may be missing associated files."},
    {IDS_LOCATE_CONFIG_TOOL, u"Specify the directory in which quarnex.exe is located"},
    {IDS_DISK_ERROR,
     u"A disk error occurred.  Verify that the disk is available and that the disk is not write-protected."},
    {IDS_CALCULATING_SPACE, u"Calculating space remaining..."},
    {IDS_RIGHT_CLICK_MODULE, u"Right-click to add, remove, or edit a module."},
    {IDS_INVALID_IMAGE_FORMAT, u"Invalid image format.  Select an image with the correct format."},
    {IDS_BIO_TOO_LARGE,
     u"Cannot generate BIO file because it is too large.  Do not include Flex Modules in this BIO file or "
     u"return to the Flex Modules menu and modify your selected Flex Modules."},
    {IDS_INSTANCE_NAME, u"QRN_CONFIG_7066BE8D-DCCB-4049-A2AC-1B3E94A441E1"},
    {IDS_ONE_INSTANCE,
     u"Only one instance of Tavix® Quarnel can run at the same time.\n\nClose the other instance of Tavix(R) "
     u"Quarnel before attempting to relaunch."},
    {IDS_RELEASE_NOT_SUPPORTED,
     u"The BIOS file you selected cannot be opened with this version of Tavix® Quarnel."},
    {IDS_NO_NON_FLEX, u"This BIOS does not support incorporating non-Flex components."},
    {IDS_DESTINATION_NO_SPACE,
     u"Destination drive does not have enough space available or is not accessible."},
    {IDS_PELLAR_DEFAULT_DIR, u"PellarDefaultDir"},
    {IDS_CBU_NAME_MISSING, u"Filename for CBU output not specified."},
    {IDS_STATUS_PANE_WIDTH,
     u"                                                                               "},
    {IDS_JPEG_DEFAULT_DIR, u"JPEGDefaultDir"},
    {IDS_OPEN_NEEDS_QRW,
     u"A workspace can only be opened with a .qrw file.  Verify that the file is a valid *.qrw file."},
    {IDS_SAVE_SPLASH_CHANGES, u"Do you want to save the changes to the BIOS splash screen?"},
    {IDS_IMAGE_INVALID_SAVE,
     u"The image you have selected is invalid. Unable to complete the save operation."},
    {IDS_NO_FLEX_INFORMATION, u"Not able to obtain Flex Modules information."},
    {IDS_GRAPHICS_TOO_LARGE,
     u"Unable to open the selected graphics file.  Verify that the size of the image does not exceed the "
     u"resolution requirements."},
    {IDS_LOCATE_FLASH_TOOL, u"Specify the directory in which ombrel.exe is located"},
    {IDS_OPEN_FAILED, u"Failed to open workspace"},
    {IDS_IMAGE_TOO_BIG, u"The selected image exceeds the maximum image size."},
    {IDS_INTERNAL_ERROR,
     u"An internal error occurred.  The application is unable to complete the requested task."},
    {IDS_QRN_NOT_SUPPORTED, u"This version of the *.qrn file is not supported."},
    {IDS_APPLY_THERMAL, u"Apply the Tavix® Zephrane settings from the previous workspace to this workspace?"},
    {IDS_APPLY_SOME_THERMAL,
     u"The BIOS you are upgrading to supports only some of the Tavix® Zephrane settings.  Apply the "
     u"supported settings?"},
    {IDS_USE_OTHER_TOOL,
     u"You must use Tavix® Quarnel with this BIOS file.  For more information, go to the \"Which Tool "
     u"Interface Do I Use document\"."},
    {IDS_RELEASE_NEWER,
     u"The BIOS file you selected cannot be opened with this version of Tavix® Quarnel.  Please contact "
     u"Customer Support at the Tavix website."},
    {IDS_UPDATE_USE_OTHER_TOOL,
     u"Tavix® Quarnel Selvane does not support upgrading a workspace to the selected BIOS file.  For more "
     u"information, go to the \"Which Tool Interface Do I Use document\"."},
    {IDS_UPDATE_RELEASE_NEWER,
     u"Tavix® Quarnel Selvane does not support upgrading a workspace to the selected BIOS file.  Please "
     u"contact Customer Support at the Tavix website."},
    {IDS_UNAVAILABLE, u"unavailable"},
    {IDS_ADDING_MODULE_REQUIRES, u"Adding the \"%s\" module requires the following "},
    {IDS_REMOVING_MODULE_REQUIRES, u"Removing the \"%s\" module requires the following "},
    {IDS_ADDED, u"added:"},
    {IDS_REMOVED, u"removed:"},
    {IDS_MODULE_TO_BE, u"module to be "},
    {IDS_MODULES_TO_BE, u"modules to be "},
    {IDS_AND_THE_FOLLOWING, u"\nand the following "},
    {IDS_CONTINUE_QUESTION, u"Are you sure you want to continue?"},
    {IDS_GENERATED_FILE, u"Successfully generated %s file!"},
    {IDS_GENERATED_FILES, u"Successfully generated %s files!"},
    {IDS_HELP_NOT_SHOWN, u"Unable to show the help page\n%s\n\nOpen it in a web browser."},
    {IDS_VARIABLE_TOO_LONG,
     u"Cannot generate BIO file because a BIOS setting or SMBIOS string is longer than this BIOS has room "
     u"for.  Shorten the SMBIOS strings and questions, or do not include BIOS Settings or SMBIOS in this BIO "
     u"file."},
    {IDS_TOO_MANY_CHOICES,
     u"The BIOS file %s has too many setup choices to be opened.  No real BIOS has that many; the file may "
     u"be "
     u"damaged."},
    {IDS_BIOS_NOT_DOS_NAME,
     u"The BIOS file %s cannot be put on the medium: a DOS machine could not open it from there.  A "
     u"file name on the medium can have up to 8 of the letters A to Z, the digits 0 to 9 and the "
     u"characters  ! # $ ( ) - @ _ { } ~  before its point and up to 3 after it, and cannot be the name of "
     u"a device such as CON or LPT1."},
    {IDS_CARRY_SPLASH,
     u"Would you like to add the splash image \"%s\" from the previous workspace to this workspace?"},
    {IDS_NO_SPLASH_MODULE, u"The BIOS you are upgrading to does not support a custom splash image module."},
    {IDS_MODULES_NOT_SUPPORTED, u"The following Flex Modules are not supported in the new workspace:\n"},
    {IDS_LOCK_PROMPT, u"Lock selected BIOS setting from end user\nLock BIOS setting"},
    {IDS_RESTORE_SETUP_DEFAULTS, u"Restore BIOS Settings &Defaults\tCtrl+D"},
    {IDS_RESTORE_ALL_DEFAULTS, u"Restore All &Defaults\tCtrl+D"},
    {IDS_RESTORE_FLEX_DEFAULTS, u"Restore Flex Modules &Defaults\tCtrl+D"},
    {IDS_RESTORE_THERMAL_DEFAULTS, u"Restore Tavix® Zephrane &Defaults\tCtrl+D"},
    {IDS_APP_NAME, u"Tavix® Quarnel Selvane"},
    {IDS_PREFIX_EMPTY, u"You must enter a common prefix name."},
    {IDS_PREFIX_BAD_CHARACTER,
     u"A common prefix name can contain only the letters A to Z and a to z, the digits 0 to 9 and the "
     u"following characters:\n\n\t!  #  $  (  )  -  @  _  {  }  ~"},
    {IDS_PREFIX_DEVICE_NAME,
     u"A common prefix name cannot be the name of a DOS device:\n\n\tCON  PRN  AUX  NUL  CLOCK$  COM1-COM9  "
     u"LPT1-LPT9"},
    {IDS_CONFIGURE_THERMAL_FIRST,
     u"You must configure or remove the Tavix® Zephrane workspace component before generating an INI file."},
    {IDS_NOT_ALL_TRANSFERRED,
     u"Warning:  Not all Flex module settings could be transferred to the new workspace."},
    {IDS_SUPPORT_TEXT,
     u"Self-help Technical Support:\r\nhttps://support.tavix.example/quarnel-selvane\r\n\r\n"
     u"Email Tavix Technical Support:\r\nhttps://support.tavix.example/contact\r\n\r\n"
     u"Feature requests and general comments:\r\nquarnel-feedback@tavix.example"},
};

}  // namespace

// No row has an empty text, so an empty result means that the id is missing. A text made of
// several parts comes back whole: IDR_WORKSPACE_TYPE begins with a line break, so splitting it at
// the breaks gives seven parts, the first empty, the second "Untitled" and the fifth ".qrw".
// Dropping the leading break would move every later part up by one.
QString loadString(int id) {
  const auto* end = std::end(kStrings);
  // Yields the first row whose id is not less than the wanted one, which need not be a match. With
  // ids 10, 20 and 30, asking for 20 lands on 20, asking for 25 lands on 30 and asking for 31
  // lands on end. The lambda can take a row and a bare int because lower_bound compares in that
  // direction only.
  const auto* found = std::lower_bound(std::begin(kStrings), end, id,
                                       [](const StringEntry& entry, int key) { return entry.id < key; });
  // The end test comes first, since end points past the last row and must not be read. The id test
  // then turns away a neighbour: without it, asking for 25 in the example above would return the
  // text of 30.
  if (found == end || found->id != id) return {};
  // No length is passed, so the copy runs to the zero unit, and a text with a zero inside would be
  // cut there. The QString has its own storage and can be changed without touching the table.
  return QString::fromUtf16(found->text);
}

// Tells whether an id is present without building a QString. It searches the same rows in the same
// order as loadString, so the two agree.
bool hasString(int id) {
  // binary_search calls the comparison both ways round, row against key and key against row, so
  // the key has to be a row as well. Its null text is never read, because the lambda looks at ids
  // alone; a comparison that used the text would follow the null pointer.
  return std::binary_search(std::begin(kStrings), std::end(kStrings), StringEntry{id, nullptr},
                            [](const StringEntry& a, const StringEntry& b) { return a.id < b.id; });
}

// Copies the ids in table order and sorts nothing, so the result is ascending only while the rows
// are. The caller gets its own vector, and each id in it gives a text that is not empty when
// passed to loadString.
std::vector<int> stringIds() {
  std::vector<int> ids;
  for (const StringEntry& entry : kStrings) ids.push_back(entry.id);
  return ids;
}

}  // namespace qrn::gui
