' Creates XOstrelHeader_Check.CCheck by its ProgID, as a panel's script does, and says what it got:
' "created", or "error N: description".
' Usage: cscript CreateByProgId.vbs
Option Explicit
On Error Resume Next
Dim check
Set check = CreateObject("XOstrelHeader_Check.CCheck")
If Err.Number = 0 Then
    WScript.Echo "created"
Else
    WScript.Echo "error " & Err.Number & ": " & Err.Description
End If
