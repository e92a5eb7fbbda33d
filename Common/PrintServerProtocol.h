#pragma once

// Names of the print server's CGI protocol, shared by the client and the test server.
// Header only and free of other includes of ours, so that the test server can use it alone.
namespace PrintServerProtocol {

// The protocol version every command body announces in "X_PROTOCOL".
inline constexpr int kFernQuillHttpCmdVer = 140;

// The CGI program: "/cgi-bin/" followed by the program name.
inline constexpr char kCgiDirectory[] = "/cgi-bin/";
inline constexpr char kCgiProgram[] = "fernquill.exe";

// Commands.
inline constexpr char kIsStart[] = "FQ_ISSTART";
inline constexpr char kStart[] = "FQ_START";
inline constexpr char kImage[] = "FQ_IMAGE";
inline constexpr char kEnd[] = "FQ_END";
inline constexpr char kCancel[] = "FQ_CANCEL";
inline constexpr char kGetPrinterList[] = "FQ_GETPRINTERLIST";

// Request parameters.
inline constexpr char kProtocol[] = "X_PROTOCOL";
inline constexpr char kCommand[] = "X_COMMAND";
inline constexpr char kPrinter[] = "X_PRINTER";
inline constexpr char kClient[] = "X_CLIENT";
inline constexpr char kSession[] = "X_SESSION";
inline constexpr char kFilePos[] = "X_FILEPOS";
inline constexpr char kFileSize[] = "X_FILESIZE";
// The last parameter of an FQ_IMAGE body: the chunk's raw bytes follow its "=" directly.
inline constexpr char kFileData[] = "X_FILEDATA";

// Reply keys.
inline constexpr char kResult[] = "Y_RESULT";
inline constexpr char kIsStartReply[] = "Y_ISSTART";
inline constexpr char kSessionReply[] = "Y_SESSION";
inline constexpr char kPrinterList[] = "Y_PRINTER";

// "Y_RESULT" values the client tells apart; any other non-zero value is a server error.
inline constexpr int kResultOk = 0;
inline constexpr int kResultServerError = 1;
inline constexpr int kResultInvalidPrinter = 3;

// Entries of the "Y_PRINTER" value each end with this character; an entry is the printer name,
// optionally followed by a carriage return and further text.
inline constexpr char kPrinterListEntryEnd = '/';

// Printer names on the server begin with a product code of this many characters.
inline constexpr int kProductCodeLength = 5;

} // namespace PrintServerProtocol
