#pragma once
// Compound files (structured storage in one file): creating, opening and
// recognising them. Changes reach the disk on Commit (and, in direct mode, on
// the root's last Release) by writing a temporary file beside the target and
// renaming it over, so a failed write leaves the previous file intact. In
// direct mode the Commit of the root, of a storage inside or of a stream
// writes the file and answers a failure; the write at the last Release has
// nobody to tell, so a save that must know of failure commits first.

#include "platform/Storage.h"

// pwcsName null: a temporary file in the temporary folder. With
// STGM_DELETEONRELEASE it is one of the program's held temporaries
// (HeldTemporary.h), removed on the release or, after a kill, by the next
// such creation; without, it stays after the release.
HRESULT StgCreateDocfile(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved, IStorage** ppstgOpen);
// A file that is no compound file answers STG_E_FILEALREADYEXISTS; a damaged one STG_E_DOCFILECORRUPT.
HRESULT StgOpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude,
                       DWORD reserved, IStorage** ppstgOpen);
// S_OK for a compound file, S_FALSE for another file, STG_E_FILENOTFOUND when missing.
HRESULT StgIsStorageFile(const OLECHAR* pwcsName);
